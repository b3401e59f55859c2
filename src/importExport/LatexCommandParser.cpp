/*
 * Translates between LaTeX commands and Unicode text with maps filled from one set of tables:
 * decode() turns \'e into é, and encode() writes é as {\'{e}}. The maps start empty, so
 * addStandardMappings() has to run before either direction knows these commands. Decoding goes
 * from decode() through expandCommandInto() to readCommandAt(), which brings a command into the
 * spelling the tables use as their key. A further map, keyed by the bare command name, holds
 * whether a command takes an argument and whether it belongs to math only. Whether characters such
 * as & and % are covered depends on a setting in the open library.
 */
#include "importExport/LatexCommandParser.h"

#include <QVariant>

#include "data/LocalDataStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"

namespace LatexCommandTables {

// A chain of accents without braces (\'\'\'...) is read recursively; past
// this depth the next backslash is taken as a plain argument character.
const int maximumCommandDepth = 16;

// Each array holds the code points of one table row and ends with a zero, which addMappings() uses
// to find the length. A row could therefore hold several code points, but never U+0000 itself.
const uint latexUnicodeStandard0[] = {0x000A, 0};
const uint latexUnicodeStandard1[] = {0x000A, 0};
const uint latexUnicodeStandard2[] = {0x00A3, 0};
const uint latexUnicodeStandard3[] = {0x00A7, 0};
const uint latexUnicodeStandard4[] = {0x00A9, 0};
const uint latexUnicodeStandard5[] = {0x00AE, 0};
const uint latexUnicodeStandard6[] = {0x00B6, 0};
const uint latexUnicodeStandard7[] = {0x00BA, 0};
const uint latexUnicodeStandard8[] = {0x00B7, 0};
const uint latexUnicodeStandard9[] = {0x00AA, 0};
const uint latexUnicodeStandard10[] = {0x0142, 0};
const uint latexUnicodeStandard11[] = {0x0141, 0};
const uint latexUnicodeStandard12[] = {0x00C5, 0};
const uint latexUnicodeStandard13[] = {0x00C6, 0};
const uint latexUnicodeStandard14[] = {0x00D8, 0};
const uint latexUnicodeStandard15[] = {0x00DF, 0};
const uint latexUnicodeStandard16[] = {0x00E5, 0};
const uint latexUnicodeStandard17[] = {0x00E6, 0};
const uint latexUnicodeStandard18[] = {0x00F8, 0};
const uint latexUnicodeStandard19[] = {0x0152, 0};
const uint latexUnicodeStandard20[] = {0x0153, 0};
const uint latexUnicodeStandard21[] = {0x2026, 0};
const uint latexUnicodeStandard22[] = {0x0143, 0};
const uint latexUnicodeStandard23[] = {0x0144, 0};
const uint latexUnicodeStandard24[] = {0x00C1, 0};
const uint latexUnicodeStandard25[] = {0x00C9, 0};
const uint latexUnicodeStandard26[] = {0x00CD, 0};
const uint latexUnicodeStandard27[] = {0x00D3, 0};
const uint latexUnicodeStandard28[] = {0x00DA, 0};
const uint latexUnicodeStandard29[] = {0x00DD, 0};
const uint latexUnicodeStandard30[] = {0x00E1, 0};
const uint latexUnicodeStandard31[] = {0x00E9, 0};
const uint latexUnicodeStandard32[] = {0x00ED, 0};
const uint latexUnicodeStandard33[] = {0x00F3, 0};
const uint latexUnicodeStandard34[] = {0x00FA, 0};
const uint latexUnicodeStandard35[] = {0x00FD, 0};
const uint latexUnicodeStandard36[] = {0x0106, 0};
const uint latexUnicodeStandard37[] = {0x0107, 0};
const uint latexUnicodeStandard38[] = {0x015A, 0};
const uint latexUnicodeStandard39[] = {0x015B, 0};
const uint latexUnicodeStandard40[] = {0x0179, 0};
const uint latexUnicodeStandard41[] = {0x017A, 0};
const uint latexUnicodeStandard42[] = {0x00C0, 0};
const uint latexUnicodeStandard43[] = {0x00C8, 0};
const uint latexUnicodeStandard44[] = {0x00CC, 0};
const uint latexUnicodeStandard45[] = {0x00D2, 0};
const uint latexUnicodeStandard46[] = {0x00D9, 0};
const uint latexUnicodeStandard47[] = {0x00E0, 0};
const uint latexUnicodeStandard48[] = {0x00E8, 0};
const uint latexUnicodeStandard49[] = {0x00EC, 0};
const uint latexUnicodeStandard50[] = {0x00F2, 0};
const uint latexUnicodeStandard51[] = {0x00F9, 0};
const uint latexUnicodeStandard52[] = {0x00C2, 0};
const uint latexUnicodeStandard53[] = {0x00CA, 0};
const uint latexUnicodeStandard54[] = {0x00CE, 0};
const uint latexUnicodeStandard55[] = {0x00D4, 0};
const uint latexUnicodeStandard56[] = {0x00DB, 0};
const uint latexUnicodeStandard57[] = {0x00E2, 0};
const uint latexUnicodeStandard58[] = {0x00EA, 0};
const uint latexUnicodeStandard59[] = {0x00EE, 0};
const uint latexUnicodeStandard60[] = {0x00F4, 0};
const uint latexUnicodeStandard61[] = {0x00FB, 0};
const uint latexUnicodeStandard62[] = {0x0108, 0};
const uint latexUnicodeStandard63[] = {0x0109, 0};
const uint latexUnicodeStandard64[] = {0x00C3, 0};
const uint latexUnicodeStandard65[] = {0x00D1, 0};
const uint latexUnicodeStandard66[] = {0x00D5, 0};
const uint latexUnicodeStandard67[] = {0x00E3, 0};
const uint latexUnicodeStandard68[] = {0x00F1, 0};
const uint latexUnicodeStandard69[] = {0x00F5, 0};
const uint latexUnicodeStandard70[] = {0x00C4, 0};
const uint latexUnicodeStandard71[] = {0x00CB, 0};
const uint latexUnicodeStandard72[] = {0x00CF, 0};
const uint latexUnicodeStandard73[] = {0x00D6, 0};
const uint latexUnicodeStandard74[] = {0x00DC, 0};
const uint latexUnicodeStandard75[] = {0x00E4, 0};
const uint latexUnicodeStandard76[] = {0x00EB, 0};
const uint latexUnicodeStandard77[] = {0x00EF, 0};
const uint latexUnicodeStandard78[] = {0x00F6, 0};
const uint latexUnicodeStandard79[] = {0x00FC, 0};
const uint latexUnicodeStandard80[] = {0x00FF, 0};
const uint latexUnicodeStandard81[] = {0x0105, 0};
const uint latexUnicodeStandard82[] = {0x0104, 0};
const uint latexUnicodeStandard83[] = {0x0119, 0};
const uint latexUnicodeStandard84[] = {0x0118, 0};
const uint latexUnicodeStandard85[] = {0x00C7, 0};
const uint latexUnicodeStandard86[] = {0x00E7, 0};
const uint latexUnicodeStandard87[] = {0x010C, 0};
const uint latexUnicodeStandard88[] = {0x010D, 0};
const uint latexUnicodeStandard89[] = {0x011A, 0};
const uint latexUnicodeStandard90[] = {0x011B, 0};
const uint latexUnicodeStandard91[] = {0x0160, 0};
const uint latexUnicodeStandard92[] = {0x0161, 0};
const uint latexUnicodeStandard93[] = {0x017D, 0};
const uint latexUnicodeStandard94[] = {0x017E, 0};
const uint latexUnicodeStandard95[] = {0x017C, 0};
const uint latexUnicodeStandard96[] = {0x017B, 0};
// The characters of the math commands, in the order of mathCommands. U+007E occurs here and again
// among the special characters, so two commands decode to it and the table loaded last decides how
// it is encoded.
const uint latexUnicodeMath0[] = {0x007E, 0};
const uint latexUnicodeMath1[] = {0x03B1, 0};
const uint latexUnicodeMath2[] = {0x03B2, 0};
const uint latexUnicodeMath3[] = {0x03B3, 0};
const uint latexUnicodeMath4[] = {0x03B4, 0};
const uint latexUnicodeMath5[] = {0x03B5, 0};
const uint latexUnicodeMath6[] = {0x03B6, 0};
const uint latexUnicodeMath7[] = {0x03B7, 0};
const uint latexUnicodeMath8[] = {0x03B8, 0};
const uint latexUnicodeMath9[] = {0x03B9, 0};
const uint latexUnicodeMath10[] = {0x03BA, 0};
const uint latexUnicodeMath11[] = {0x03BB, 0};
const uint latexUnicodeMath12[] = {0x03BC, 0};
const uint latexUnicodeMath13[] = {0x03BD, 0};
const uint latexUnicodeMath14[] = {0x03BE, 0};
const uint latexUnicodeMath15[] = {0x03C0, 0};
const uint latexUnicodeMath16[] = {0x03C1, 0};
const uint latexUnicodeMath17[] = {0x03C3, 0};
const uint latexUnicodeMath18[] = {0x03C4, 0};
const uint latexUnicodeMath19[] = {0x03C5, 0};
const uint latexUnicodeMath20[] = {0x03C6, 0};
const uint latexUnicodeMath21[] = {0x03C7, 0};
const uint latexUnicodeMath22[] = {0x03C8, 0};
const uint latexUnicodeMath23[] = {0x03C9, 0};
const uint latexUnicodeMath24[] = {0x0393, 0};
const uint latexUnicodeMath25[] = {0x0394, 0};
const uint latexUnicodeMath26[] = {0x0398, 0};
const uint latexUnicodeMath27[] = {0x039B, 0};
const uint latexUnicodeMath28[] = {0x039E, 0};
const uint latexUnicodeMath29[] = {0x03A0, 0};
const uint latexUnicodeMath30[] = {0x03A3, 0};
const uint latexUnicodeMath31[] = {0x03A5, 0};
const uint latexUnicodeMath32[] = {0x03A6, 0};
const uint latexUnicodeMath33[] = {0x03A8, 0};
const uint latexUnicodeMath34[] = {0x03A9, 0};
const uint latexUnicodeSpecial0[] = {0x0023, 0};
const uint latexUnicodeSpecial1[] = {0x0024, 0};
const uint latexUnicodeSpecial2[] = {0x0025, 0};
const uint latexUnicodeSpecial3[] = {0x005E, 0};
const uint latexUnicodeSpecial4[] = {0x0026, 0};
const uint latexUnicodeSpecial5[] = {0x005F, 0};
const uint latexUnicodeSpecial6[] = {0x007B, 0};
const uint latexUnicodeSpecial7[] = {0x007D, 0};
const uint latexUnicodeSpecial8[] = {0x007E, 0};
const uint latexUnicodeSpecial9[] = {0x003C, 0};
const uint latexUnicodeSpecial10[] = {0x003E, 0};
const uint latexUnicodeSpecialMath0[] = {0x005C, 0};
} // namespace LatexCommandTables

// Keys are written without the leading backslash, and an accent's argument stands in braces.
// readCommandAt() adds the braces where the text has none, so \'e and \'{e} both meet the row
// '{e}. The null row at the end stops addMappings(); without it the loop would run past the array.
const LatexCommandParser::Mapping LatexCommandParser::standardCommands[] = {
        {"\\\\", LatexCommandTables::latexUnicodeStandard0},
        {"newline", LatexCommandTables::latexUnicodeStandard1},
        {"pounds", LatexCommandTables::latexUnicodeStandard2},
        {"S", LatexCommandTables::latexUnicodeStandard3},
        {"textcopyright", LatexCommandTables::latexUnicodeStandard4},
        {"textregistered", LatexCommandTables::latexUnicodeStandard5},
        {"P", LatexCommandTables::latexUnicodeStandard6},
        {"textordmasculine", LatexCommandTables::latexUnicodeStandard7},
        {"textperiodcentered", LatexCommandTables::latexUnicodeStandard8},
        {"textordfeminine", LatexCommandTables::latexUnicodeStandard9},
        {"l", LatexCommandTables::latexUnicodeStandard10},
        {"L", LatexCommandTables::latexUnicodeStandard11},
        {"AA", LatexCommandTables::latexUnicodeStandard12},
        {"AE", LatexCommandTables::latexUnicodeStandard13},
        {"O", LatexCommandTables::latexUnicodeStandard14},
        {"ss", LatexCommandTables::latexUnicodeStandard15},
        {"aa", LatexCommandTables::latexUnicodeStandard16},
        {"ae", LatexCommandTables::latexUnicodeStandard17},
        {"o", LatexCommandTables::latexUnicodeStandard18},
        {"OE", LatexCommandTables::latexUnicodeStandard19},
        {"oe", LatexCommandTables::latexUnicodeStandard20},
        {"ldots", LatexCommandTables::latexUnicodeStandard21},
        {"'{N}", LatexCommandTables::latexUnicodeStandard22},
        {"'{n}", LatexCommandTables::latexUnicodeStandard23},
        {"'{A}", LatexCommandTables::latexUnicodeStandard24},
        {"'{E}", LatexCommandTables::latexUnicodeStandard25},
        {"'{I}", LatexCommandTables::latexUnicodeStandard26},
        {"'{O}", LatexCommandTables::latexUnicodeStandard27},
        {"'{U}", LatexCommandTables::latexUnicodeStandard28},
        {"'{Y}", LatexCommandTables::latexUnicodeStandard29},
        {"'{a}", LatexCommandTables::latexUnicodeStandard30},
        {"'{e}", LatexCommandTables::latexUnicodeStandard31},
        {"'{i}", LatexCommandTables::latexUnicodeStandard32},
        {"'{o}", LatexCommandTables::latexUnicodeStandard33},
        {"'{u}", LatexCommandTables::latexUnicodeStandard34},
        {"'{y}", LatexCommandTables::latexUnicodeStandard35},
        {"'{C}", LatexCommandTables::latexUnicodeStandard36},
        {"'{c}", LatexCommandTables::latexUnicodeStandard37},
        {"'{S}", LatexCommandTables::latexUnicodeStandard38},
        {"'{s}", LatexCommandTables::latexUnicodeStandard39},
        {"'{Z}", LatexCommandTables::latexUnicodeStandard40},
        {"'{z}", LatexCommandTables::latexUnicodeStandard41},
        {"`{A}", LatexCommandTables::latexUnicodeStandard42},
        {"`{E}", LatexCommandTables::latexUnicodeStandard43},
        {"`{I}", LatexCommandTables::latexUnicodeStandard44},
        {"`{O}", LatexCommandTables::latexUnicodeStandard45},
        {"`{U}", LatexCommandTables::latexUnicodeStandard46},
        {"`{a}", LatexCommandTables::latexUnicodeStandard47},
        {"`{e}", LatexCommandTables::latexUnicodeStandard48},
        {"`{i}", LatexCommandTables::latexUnicodeStandard49},
        {"`{o}", LatexCommandTables::latexUnicodeStandard50},
        {"`{u}", LatexCommandTables::latexUnicodeStandard51},
        {"^{A}", LatexCommandTables::latexUnicodeStandard52},
        {"^{E}", LatexCommandTables::latexUnicodeStandard53},
        {"^{I}", LatexCommandTables::latexUnicodeStandard54},
        {"^{O}", LatexCommandTables::latexUnicodeStandard55},
        {"^{U}", LatexCommandTables::latexUnicodeStandard56},
        {"^{a}", LatexCommandTables::latexUnicodeStandard57},
        {"^{e}", LatexCommandTables::latexUnicodeStandard58},
        {"^{i}", LatexCommandTables::latexUnicodeStandard59},
        {"^{o}", LatexCommandTables::latexUnicodeStandard60},
        {"^{u}", LatexCommandTables::latexUnicodeStandard61},
        {"^{C}", LatexCommandTables::latexUnicodeStandard62},
        {"^{c}", LatexCommandTables::latexUnicodeStandard63},
        {"~{A}", LatexCommandTables::latexUnicodeStandard64},
        {"~{N}", LatexCommandTables::latexUnicodeStandard65},
        {"~{O}", LatexCommandTables::latexUnicodeStandard66},
        {"~{a}", LatexCommandTables::latexUnicodeStandard67},
        {"~{n}", LatexCommandTables::latexUnicodeStandard68},
        {"~{o}", LatexCommandTables::latexUnicodeStandard69},
        {"\"{A}", LatexCommandTables::latexUnicodeStandard70},
        {"\"{E}", LatexCommandTables::latexUnicodeStandard71},
        {"\"{I}", LatexCommandTables::latexUnicodeStandard72},
        {"\"{O}", LatexCommandTables::latexUnicodeStandard73},
        {"\"{U}", LatexCommandTables::latexUnicodeStandard74},
        {"\"{a}", LatexCommandTables::latexUnicodeStandard75},
        {"\"{e}", LatexCommandTables::latexUnicodeStandard76},
        {"\"{i}", LatexCommandTables::latexUnicodeStandard77},
        {"\"{o}", LatexCommandTables::latexUnicodeStandard78},
        {"\"{u}", LatexCommandTables::latexUnicodeStandard79},
        {"\"{y}", LatexCommandTables::latexUnicodeStandard80},
        {"c{a}", LatexCommandTables::latexUnicodeStandard81},
        {"c{A}", LatexCommandTables::latexUnicodeStandard82},
        {"c{e}", LatexCommandTables::latexUnicodeStandard83},
        {"c{E}", LatexCommandTables::latexUnicodeStandard84},
        {"c{C}", LatexCommandTables::latexUnicodeStandard85},
        {"c{c}", LatexCommandTables::latexUnicodeStandard86},
        {"v{C}", LatexCommandTables::latexUnicodeStandard87},
        {"v{c}", LatexCommandTables::latexUnicodeStandard88},
        {"v{E}", LatexCommandTables::latexUnicodeStandard89},
        {"v{e}", LatexCommandTables::latexUnicodeStandard90},
        {"v{S}", LatexCommandTables::latexUnicodeStandard91},
        {"v{s}", LatexCommandTables::latexUnicodeStandard92},
        {"v{Z}", LatexCommandTables::latexUnicodeStandard93},
        {"v{z}", LatexCommandTables::latexUnicodeStandard94},
        {".{z}", LatexCommandTables::latexUnicodeStandard95},
        {".{Z}", LatexCommandTables::latexUnicodeStandard96},
        {nullptr, nullptr},
};
// These rows are registered for MathMode alone. That is what makes encode() put dollar signs
// around them in plain text, and what lets expandCommandInto() take such a pair of dollar signs
// away again.
const LatexCommandParser::Mapping LatexCommandParser::mathCommands[] = {
        {"sim", LatexCommandTables::latexUnicodeMath0},
        {"alpha", LatexCommandTables::latexUnicodeMath1},
        {"beta", LatexCommandTables::latexUnicodeMath2},
        {"gamma", LatexCommandTables::latexUnicodeMath3},
        {"delta", LatexCommandTables::latexUnicodeMath4},
        {"epsilon", LatexCommandTables::latexUnicodeMath5},
        {"zeta", LatexCommandTables::latexUnicodeMath6},
        {"eta", LatexCommandTables::latexUnicodeMath7},
        {"theta", LatexCommandTables::latexUnicodeMath8},
        {"iota", LatexCommandTables::latexUnicodeMath9},
        {"kappa", LatexCommandTables::latexUnicodeMath10},
        {"lambda", LatexCommandTables::latexUnicodeMath11},
        {"mu", LatexCommandTables::latexUnicodeMath12},
        {"nu", LatexCommandTables::latexUnicodeMath13},
        {"xi", LatexCommandTables::latexUnicodeMath14},
        {"pi", LatexCommandTables::latexUnicodeMath15},
        {"rho", LatexCommandTables::latexUnicodeMath16},
        {"sigma", LatexCommandTables::latexUnicodeMath17},
        {"tau", LatexCommandTables::latexUnicodeMath18},
        {"upsilon", LatexCommandTables::latexUnicodeMath19},
        {"phi", LatexCommandTables::latexUnicodeMath20},
        {"chi", LatexCommandTables::latexUnicodeMath21},
        {"psi", LatexCommandTables::latexUnicodeMath22},
        {"omega", LatexCommandTables::latexUnicodeMath23},
        {"Gamma", LatexCommandTables::latexUnicodeMath24},
        {"Delta", LatexCommandTables::latexUnicodeMath25},
        {"Theta", LatexCommandTables::latexUnicodeMath26},
        {"Lambda", LatexCommandTables::latexUnicodeMath27},
        {"Xi", LatexCommandTables::latexUnicodeMath28},
        {"Pi", LatexCommandTables::latexUnicodeMath29},
        {"Sigma", LatexCommandTables::latexUnicodeMath30},
        {"Upsilon", LatexCommandTables::latexUnicodeMath31},
        {"Phi", LatexCommandTables::latexUnicodeMath32},
        {"Psi", LatexCommandTables::latexUnicodeMath33},
        {"Omega", LatexCommandTables::latexUnicodeMath34},
        {nullptr, nullptr},
};
// The circumflex and the tilde carry an empty argument because their names are also accents: \^{}
// decodes to the bare sign, while \^{a} finds the row ^{a} and gives â. A row with the name alone
// would not be found, since the reader looks for an argument after these commands.
const LatexCommandParser::Mapping LatexCommandParser::specialCharacters[] = {
        {"#", LatexCommandTables::latexUnicodeSpecial0},
        {"$", LatexCommandTables::latexUnicodeSpecial1},
        {"%", LatexCommandTables::latexUnicodeSpecial2},
        {"^{}", LatexCommandTables::latexUnicodeSpecial3},
        {"&", LatexCommandTables::latexUnicodeSpecial4},
        {"_", LatexCommandTables::latexUnicodeSpecial5},
        {"{", LatexCommandTables::latexUnicodeSpecial6},
        {"}", LatexCommandTables::latexUnicodeSpecial7},
        {"~{}", LatexCommandTables::latexUnicodeSpecial8},
        {"textless", LatexCommandTables::latexUnicodeSpecial9},
        {"textgreater", LatexCommandTables::latexUnicodeSpecial10},
        {nullptr, nullptr},
};
// The backslash is registered for math only, so encode() writes it as $\backslash$ in plain text.
// It is loaded under the same condition as the special characters above.
const LatexCommandParser::Mapping LatexCommandParser::specialCharacters_MathMode[] = {
        {"backslash", LatexCommandTables::latexUnicodeSpecialMath0},
        {nullptr, nullptr},
};

LatexCommandParser::LatexCommandParser() = default;

// Fills the maps in a fixed order, and the order matters because a later row replaces an earlier
// one for the same character. The tilde is first tied to sim from the math table; once the special
// characters are loaded, ~{} takes its place for encoding, while both commands still decode.
void LatexCommandParser::addStandardMappings(EscapeSpecialChars mode)
{
    addMappings(standardCommands, ParserStates(TextMode) | MathMode);
    addMappings(mathCommands, MathMode);

    // Without an open library no mode loads the special characters.
    const int stored = libraryEscapeSetting();
    if (stored < 0)
        return;
    // The two fixed modes override the library's setting, and any other mode follows it. With the
    // setting off, such a mode loads no special characters, so encode() passes & and % through
    // unchanged.
    if (mode == AlwaysEscape || (mode != NeverEscape && stored > 0)) {
        addMappings(specialCharacters, ParserStates(TextMode) | MathMode);
        addMappings(specialCharacters_MathMode, MathMode);
    }
}

// Gives 1 for on, 0 for off and -1 when no local library with a setting store is open. Callers
// have to test the sign and not treat the result as a bool, since -1 would count as true.
int LatexCommandParser::libraryEscapeSetting()
{
    // The setting is read by name from the library itself. A key never
    // stored there has the registry's default (on), which the preference
    // page shows too: only an explicit "off" writes values as they are.
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    // The cast gives null for a null pointer as well as for another kind of store, so the one test
    // below covers both. The shared pointer keeps the store alive while its settings are read.
    auto *localStore = qobject_cast<LocalDataStore *>(store.data());
    if (!localStore || !localStore->settingStore())
        return -1;
    const Settings::Key key = Settings::Bibtex_EscapeSpecialChars;
    return localStore->settingStore()
                    ->value(Settings::keyName(key), Settings::keyInfo(key).defaultValue)
                    .toBool()
            ? 1
            : 0;
}

// Answers false when no library is open, because -1 is not above 0.
bool LatexCommandParser::libraryEscapesSpecialChars()
{
    return libraryEscapeSetting() > 0;
}

// Walks a table up to its null row and registers every row with the same states. Calling it again
// with the same table changes nothing, since the maps then receive the keys and values they
// already hold.
void LatexCommandParser::addMappings(const Mapping *mappings, ParserStates states)
{
    for (const Mapping *row = mappings; row->latex; ++row) {
        // Counts the code points before the closing zero, because QString::fromUcs4() is given an
        // explicit length here.
        int length = 0;
        while (row->unicode[length])
            ++length;
        addMapping(QString::fromLatin1(row->latex), QString::fromUcs4(row->unicode, length),
                   states);
    }
}

// Enters one pair in both directions and registers the command's name on its first appearance. All
// rows with that name share this one record, so they need the same states and must agree on
// whether they take an argument.
void LatexCommandParser::addMapping(const QString &latex, const QString &unicode,
                                    ParserStates states)
{
    m_decodeMap.insert(latex, unicode);
    const QString name = commandName(latex);
    // The first row of a name decides: ^ is recorded from ^{A} as a command with an argument for
    // text and math, and the later ^{} leaves that record as it is.
    if (!m_commands.contains(name)) {
        Command command;
        command.states = states;
        // A brace in the key means that the command takes an argument, as in c{a}. The command
        // named { is the exception, because there the brace is the name itself and \{ must not
        // swallow the character after it.
        command.hasArguments = name != QLatin1String("{") && latex.contains(QLatin1Char('{'));
        m_commands.insert(name, command);
    }
    // One character keeps only one command for encoding, the last one inserted, while the decode
    // map keeps all the spellings that lead to it.
    m_encodeMap.insert(unicode, latex);
}

// Copies the text up to each backslash and lets expandCommandInto() append what the command stands
// for. Each round moves the position forward by at least the backslash, so the loop ends even on a
// lone backslash at the end of the text. Commands without a mapping come out as they were written.
QString LatexCommandParser::decode(const QString &text) const
{
    // Built as a new string: replacing in place would make long values with
    // many commands quadratic.
    QString out;
    out.reserve(text.size());
    int position = 0;
    while (position < text.size()) {
        const int next = text.indexOf(QLatin1Char('\\'), position);
        if (next < 0) {
            out.append(text.midRef(position));
            break;
        }
        out.append(text.midRef(position, next - position));
        position = next;
        // Only the source text is searched for further commands, never the output. A backslash
        // produced by \backslash is therefore not taken for the start of a new command.
        expandCommandInto(text, &position, &out);
    }
    return out;
}

// Expands the single command at *position, which must be the index of its backslash. Afterwards
// *position stands right behind the expansion in the changed text, not at the old index: in "a\ss
// b" it goes from 1 to 2 and the text becomes "aßb".
void LatexCommandParser::readAndExpandCommand(QString *text, int *position) const
{
    QString out = text->left(*position);
    int inputPosition = *position;
    expandCommandInto(*text, &inputPosition, &out);
    *position = out.size();
    out.append(text->midRef(inputPosition));
    *text = out;
}

// Reads one command at *position, appends its replacement to *out and leaves *position behind
// everything it used up. It may also remove the last character of *out, so *out has to end with
// the text directly before the command; both callers see to that.
void LatexCommandParser::expandCommandInto(const QString &text, int *position, QString *out) const
{
    const int start = *position;
    QString command;
    bool eatSpace = false;
    readCommand(text, position, &command, &eatSpace);

    const auto found = m_decodeMap.constFind(command);
    // An unknown command is copied from the source, arguments included, and not from the command
    // string, in which readCommandAt() may have added braces or dropped white space.
    if (found == m_decodeMap.constEnd()) {
        out->append(text.midRef(start, *position - start));
        return;
    }

    // The character before the command has already been copied, so it is looked up in the output,
    // while the one after it is still in the source. A null QChar stands for a missing neighbour
    // and matches neither a brace nor a dollar sign.
    const QChar before = out->isEmpty() ? QChar() : out->at(out->size() - 1);
    const QChar after = *position < text.size() ? text.at(*position) : QChar();
    bool enclosed = false;
    if (before == QLatin1Char('{') && after == QLatin1Char('}')) {
        enclosed = true;
    } else if (before == QLatin1Char('$') && after == QLatin1Char('$')) {
        // A math-only letter alone between dollar signs is exactly what
        // encode() writes for it; without this an export and re-import of
        // a Greek letter would add a pair of dollar signs each time.
        const auto record = m_commands.constFind(commandName(command));
        // The states have to be MathMode exactly. In $\alpha$ the dollar signs go and α remains; a
        // command that is also valid in text keeps the dollar signs around it.
        enclosed = record != m_commands.constEnd() && record->states == ParserStates(MathMode);
    }
    // Takes the opening sign back out of the output and skips the closing one in the source. For
    // {\'e} the output goes from "{" to empty and then to "é", and reading goes on behind the
    // closing brace.
    if (enclosed) {
        out->chop(1);
        ++*position;
    }
    out->append(*found);

    // TeX drops the white space after a control word, but not after the
    // brace or dollar sign that closes it: {\ss} b keeps its space.
    if (eatSpace && !enclosed) {
        while (*position < text.size() && text.at(*position).isSpace())
            ++*position;
    }
}

// Starts the recursive reader at depth 0, so the limit on nested accents counts afresh for every
// command in the text.
void LatexCommandParser::readCommand(const QString &text, int *position, QString *command,
                                     bool *eatSpace) const
{
    readCommandAt(text, position, command, eatSpace, 0);
}

// Reads the command at *position and returns it without its backslash, in the spelling the decode
// map uses. A missing pair of braces is added: \'e gives '{e}, and \c c gives c{c}. *position ends
// behind the last character used, and *eatSpace tells whether white space after the command is to
// be dropped.
void LatexCommandParser::readCommandAt(const QString &text, int *position, QString *command,
                                       bool *eatSpace, int depth) const
{
    int pos = *position + 1; // past the backslash
    const int nameStart = pos;
    if (pos < text.size()) {
        // A name is either a run of ASCII letters or exactly one other character, so \'e is the
        // command ' followed by e, while \ss is read as a whole. A backslash at the end of the
        // text gives an empty name, which matches no command.
        if (isAsciiLetter(text.at(pos))) {
            while (pos < text.size() && isAsciiLetter(text.at(pos)))
                ++pos;
        } else {
            ++pos;
        }
    }
    const QString name = text.mid(nameStart, pos - nameStart);

    const auto record = m_commands.constFind(name);
    const bool known = record != m_commands.constEnd();
    *eatSpace = known && !record->hasArguments;
    // Control symbols such as \& do not swallow the space behind them, unlike control words: "\&
    // b" becomes "& b", but "\ss b" becomes "ßb".
    if (name.size() == 1 && isSpecialChar(name.at(0)))
        *eatSpace = false;

    bool closed = false;
    pos = readArguments(text, pos, QLatin1Char('['), QLatin1Char(']'), &closed);
    // Only a group in braces counts as the argument, so the result for the square brackets is
    // discarded. The reset is needed because readArguments() leaves the flag untouched when the
    // text ends here.
    closed = false;
    pos = readArguments(text, pos, QLatin1Char('{'), QLatin1Char('}'), &closed);

    *command = text.mid(nameStart, pos - nameStart);

    // This is the argument without braces: white space is skipped and the next character, or the
    // next whole command, is taken. An opening brace that is never closed has already moved pos to
    // the end of the text, so nothing is added and the command stays unknown.
    if (known && record->hasArguments && !closed) {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        if (pos < text.size()) {
            QString argument;
            if (text.at(pos) == QLatin1Char('\\')
                && depth < LatexCommandTables::maximumCommandDepth) {
                // A command as argument is read the same way and gets its backslash back: \'\'e
                // becomes '{\'{e}}. The inner call also sets *eatSpace, so the innermost command
                // decides about the white space that follows.
                readCommandAt(text, &pos, &argument, eatSpace, depth + 1);
                argument.prepend(QLatin1Char('\\'));
            } else {
                argument = text.at(pos);
                ++pos;
            }
            *command += QLatin1Char('{') + argument + QLatin1Char('}');
        }
    }
    *position = pos;
}

// Returns the position behind the group that starts at position, or position itself when no group
// starts there. Groups of the same kind may be nested: in {a{b}c} the depth goes 1, 2, 1, 0, and
// only the last brace ends the group.
int LatexCommandParser::readArguments(const QString &text, int position, QChar open, QChar close,
                                      bool *closed) const
{
    if (position < 0 || position >= text.size())
        return position;
    *closed = false;
    if (text.at(position) != open)
        return position;
    int depth = 0;
    for (int i = position; i < text.size(); ++i) {
        if (text.at(i) == open) {
            ++depth;
        } else if (text.at(i) == close) {
            if (--depth == 0) {
                *closed = true;
                return i + 1;
            }
        }
    }
    // Without a matching close the rest of the text counts as read, and *closed stays false to
    // tell this apart from a complete group.
    return text.size();
}

// Expects the key spelling, without the backslash and with braces around an argument, such as
// '{e}. An unknown command gives a null string, and known, which may be null, tells it apart from
// a command that maps to an empty one.
QString LatexCommandParser::decodeCommand(const QString &command, bool *known) const
{
    const auto found = m_decodeMap.constFind(command);
    if (known)
        *known = found != m_decodeMap.constEnd();
    return found != m_decodeMap.constEnd() ? *found : QString();
}

// Gives the index and length of the next character that has a command, or (-1, 0) if there is
// none. It looks up one UTF-16 unit at a time, so a mapping from a longer string is never found
// here, though it still works for decoding.
QPair<int, int> LatexCommandParser::findExpansion(const QString &text, int position) const
{
    for (int i = qMax(0, position); i < text.size(); ++i) {
        if (m_encodeMap.contains(QString(text.at(i))))
            return qMakePair(i, 1);
    }
    return qMakePair(-1, 0);
}

// Works in two passes: first some HTML entities become plain characters, then each character with
// a mapping is replaced by its command. Doing the entities first matters, since with the special
// characters loaded "&amp;" has to end as {\&} and not as an escaped ampersand followed by "amp;".
QString LatexCommandParser::encode(const QString &input) const
{
    QString text = input;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));

    QString out;
    out.reserve(text.size());
    bool mathMode = false;
    int position = 0;
    while (position < text.size()) {
        const QPair<int, int> found = findExpansion(text, position);
        const int end = found.first < 0 ? text.size() : found.first;
        // Only the dollar signs left as they are delimit math: the ones the
        // encoder escapes itself never reach here.
        for (int i = position; i < end; ++i) {
            if (text.at(i) == QLatin1Char('$'))
                mathMode = !mathMode;
        }
        out.append(text.midRef(position, end - position));
        // The tail without further characters to replace has just been copied, so the result is
        // complete.
        if (found.first < 0)
            break;

        const QString character = text.mid(found.first, found.second);
        position = found.first + found.second;
        if (!shouldEncodeCharacter(character)) {
            out.append(character);
            continue;
        }
        const QString latex = m_encodeMap.value(character);
        const Command record = m_commands.value(commandName(latex));
        // Inside math a math-only command is written bare, as \alpha; in plain text it brings its
        // own dollar signs, as $\alpha$. Those are added to the output only and do not switch
        // mathMode.
        if (record.states == ParserStates(MathMode)) {
            if (mathMode)
                out += QLatin1Char('\\') + latex;
            else
                out += QLatin1String("$\\") + latex + QLatin1Char('$');
        } else {
            // The braces mark where the command ends, so ß before a b gives {\ss}b and not \ssb,
            // which would read as another command. expandCommandInto() removes the same braces on
            // the way back.
            out += QLatin1String("{\\") + latex + QLatin1Char('}');
        }
    }
    return out;
}

// Cuts a table key down to the name used in m_commands: c{a} gives c, '{e} gives ', and alpha
// stays whole. The rule must stay the same as the one in readCommandAt(), or the records entered
// by addMapping() would not be found while reading.
QString LatexCommandParser::commandName(const QString &command) const
{
    if (command.isEmpty())
        return QString();
    if (!isAsciiLetter(command.at(0)))
        return command.left(1);
    int end = 0;
    while (end < command.size() && isAsciiLetter(command.at(end)))
        ++end;
    return command.left(end);
}

// The tables map \newline to a line break, which puts the line break into the encode map as well.
// This test keeps encode() from turning the line breaks of a value into commands.
bool LatexCommandParser::shouldEncodeCharacter(const QString &text) const
{
    return text != QLatin1String("\n");
}

// QChar::isLetter() would not do here, because it also accepts letters such as é: in \ssé the name
// has to end before the é.
bool LatexCommandParser::isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The bound of 128 has to come first, since the cast to char keeps only the low byte: without it
// U+0123 would be cut to 0x23 and pass for #.
bool LatexCommandParser::isSpecialChar(QChar c)
{
    return c.unicode() < 128 && QByteArray("#$%^&_{}~\\").contains(char(c.unicode()));
}
