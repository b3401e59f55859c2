/*
 * Decides whether two records must be different works by turning their fields into comparable keys
 * and looking for a contradiction. words() cuts a text into runs of letters and runs of digits,
 * and the title, volume, issue and page keys are built from those runs; DOIs and ISBNs have their
 * own forms. differentWorks() compares field by field and stops at the first difference. An empty
 * key counts as a value not held, so a false result means only that nothing contradicts, not that
 * the works are the same.
 */
#include "data/WorkIdentity.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "shared/text/DoiText.h"

// The forms in which the values are compared.
namespace WorkIdentityKeys {

// Words that only label the number after them ("vol. 3", "no. 12", "pp. 4").
bool isNumberLabel(const QString &word)
{
    static const QSet<QString> labels {
            QStringLiteral("vol"),    QStringLiteral("volume"), QStringLiteral("vols"),
            QStringLiteral("no"),     QStringLiteral("nr"),     QStringLiteral("nos"),
            QStringLiteral("number"), QStringLiteral("issue"),  QStringLiteral("iss"),
            QStringLiteral("n"),      QStringLiteral("p"),      QStringLiteral("pp"),
            QStringLiteral("page"),   QStringLiteral("pages"),  QStringLiteral("part"),
            QStringLiteral("pt")};
    return labels.contains(word);
}

// Words after which a Roman numeral counts ("Part II", "Volume IV").
bool takesRomanNumeral(const QString &word)
{
    static const QSet<QString> words {QStringLiteral("part"),    QStringLiteral("pt"),
                                      QStringLiteral("vol"),     QStringLiteral("volume"),
                                      QStringLiteral("book"),    QStringLiteral("chapter"),
                                      QStringLiteral("no"),      QStringLiteral("number"),
                                      QStringLiteral("section"), QStringLiteral("report")};
    return words.contains(word);
}

// Gives 0 for a word that is no well-formed Roman numeral, which callers take as "no number". The
// pattern knows lower case only, as words() delivers it, and the empty word needs its own test
// because every part of the pattern is optional.
int romanValue(const QString &word)
{
    static const QRegularExpression roman(
            QStringLiteral("^m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})$"));
    if (word.isEmpty() || !roman.match(word).hasMatch())
        return 0;
    const auto digit = [](QChar c) {
        switch (c.unicode()) {
        case 'i':
            return 1;
        case 'v':
            return 5;
        case 'x':
            return 10;
        case 'l':
            return 50;
        case 'c':
            return 100;
        case 'd':
            return 500;
        default:
            return 1000;
        }
    };
    int value = 0;
    for (int i = 0; i < word.size(); ++i) {
        const int here = digit(word.at(i));
        const int next = i + 1 < word.size() ? digit(word.at(i + 1)) : 0;
        // A smaller digit before a larger one is subtracted: "xiv" gives 10 - 1 + 5 = 14.
        value += here < next ? -here : here;
    }
    return value;
}

// The words of a text in lower case: runs of letters and digits, a run of
// digits apart from the letters around it ("3a" is "3", "a").
QStringList words(const QString &text)
{
    QStringList result;
    QString word;
    bool digits = false;
    const auto flush = [&] {
        if (!word.isEmpty())
            result.append(word);
        word.clear();
    };
    for (const QChar c : text) {
        if (!c.isLetterOrNumber()) {
            flush();
            continue;
        }
        const bool digit = c.isDigit();
        // A change between digits and letters ends the word even without a separator; isNumber()
        // relies on this.
        if (!word.isEmpty() && digit != digits)
            flush();
        digits = digit;
        word.append(c.toLower());
    }
    flush();
    return result;
}

// "007" and "7" are one number.
QString withoutLeadingZeros(const QString &number)
{
    int start = 0;
    // The last digit is never dropped, so "000" becomes "0" and not an empty text.
    while (start + 1 < number.size() && number.at(start) == QLatin1Char('0'))
        ++start;
    return number.mid(start);
}

// The first character is enough, since words() never mixes digits and letters in one word.
bool isNumber(const QString &word)
{
    return !word.isEmpty() && word.at(0).isDigit();
}

// Turns a ten-character ISBN into its 13-digit form, so that both forms of one book compare equal;
// any other length comes back unchanged. The old check digit, which may be an X, is dropped and a
// new one computed: 0306406152 becomes 978030640615, whose weighted sum is 93, so 7 is appended.
QString isbn13(const QString &digits)
{
    if (digits.size() != 10)
        return digits;
    QString thirteen = QStringLiteral("978") + digits.left(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += thirteen.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    thirteen.append(QString::number((10 - sum % 10) % 10));
    return thirteen;
}

// Works for a QString key and a QStringList key alike; lists differ in order and length as well as
// in content.
template<typename T>
bool bothHeldAndDiffer(const T &a, const T &b)
{
    return !a.isEmpty() && !b.isEmpty() && a != b;
}

// The numbers of a title in their order: "Part II: Report 007" gives "2", "7". A Roman numeral
// counts only right after a word such as "part", so the "IV" in "Henry IV" and a lone "I" are not
// taken for numbers.
QStringList titleNumbers(const QString &title)
{
    QStringList numbers;
    const QStringList all = words(title);
    for (int i = 0; i < all.size(); ++i) {
        const QString &word = all.at(i);
        if (isNumber(word)) {
            numbers.append(withoutLeadingZeros(word));
        } else if (i > 0 && takesRomanNumeral(all.at(i - 1))) {
            const int value = romanValue(word);
            if (value > 0)
                numbers.append(QString::number(value));
        }
    }
    return numbers;
}

// Drops the labels but keeps other words, so "Vol. 3" and "3" share the key "3" while "3a" becomes
// "3 a" and stays apart. A text of labels alone gives an empty key.
QString numberKey(const QString &text)
{
    QStringList kept;
    for (const QString &word : words(text)) {
        if (isNumber(word))
            kept.append(withoutLeadingZeros(word));
        else if (!isNumberLabel(word))
            kept.append(word);
    }
    return kept.join(QLatin1Char(' '));
}

QString pagesKey(const QString &pages)
{
    QStringList parts = numberKey(pages).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "123-45" is how many write 123 to 145.
    if (parts.size() == 2 && isNumber(parts.at(0)) && isNumber(parts.at(1))
        && parts.at(1).size() < parts.at(0).size()
        && parts.at(1).toLongLong() < parts.at(0).toLongLong()) {
        // The end page borrows the leading digits it lacks: from 123 and 45, the first 3 - 2 = 1
        // digit "1" is put before "45", giving 145.
        parts[1] = parts.at(0).left(parts.at(0).size() - parts.at(1).size()) + parts.at(1);
    }
    return parts.join(QLatin1Char(' '));
}

QStringList isbnKeys(const QString &isbns)
{
    // One field may hold several: a book's print and electronic forms.
    static const QRegularExpression separators(QStringLiteral("[,;/|\\s]+"));
    QStringList keys;
    for (const QString &piece : isbns.split(separators, Qt::SkipEmptyParts)) {
        QString digits;
        // Hyphens and letters fall away. An X is kept only after nine digits, where it is the
        // check digit of an ISBN-10, so the first nine characters that isbn13() computes with are
        // digits.
        for (const QChar c : piece) {
            if (c.isDigit())
                digits.append(c);
            else if ((c == QLatin1Char('X') || c == QLatin1Char('x')) && digits.size() == 9)
                digits.append(QLatin1Char('X'));
        }
        if (!digits.isEmpty())
            keys.append(isbn13(digits));
    }
    return keys;
}
} // namespace WorkIdentityKeys

bool WorkIdentity::differentWorks(const Document::Pointer &a, const Document::Pointer &b)
{
    using namespace WorkIdentityKeys;
    // Without two separate records there is nothing to tell apart.
    if (!a || !b || a == b)
        return false;
    const auto text = [](const Document::Pointer &document, DocumentEnums::Field field) {
        return document->fieldValue<QString>(field);
    };
    if (bothHeldAndDiffer(titleNumbers(text(a, DocumentEnums::TitleField)),
                          titleNumbers(text(b, DocumentEnums::TitleField))))
        return true;
    for (const DocumentEnums::Field field :
         {DocumentEnums::VolumeField, DocumentEnums::IssueField}) {
        if (bothHeldAndDiffer(numberKey(text(a, field)), numberKey(text(b, field))))
            return true;
    }
    if (bothHeldAndDiffer(pagesKey(text(a, DocumentEnums::PagesField)),
                          pagesKey(text(b, DocumentEnums::PagesField))))
        return true;
    if (bothHeldAndDiffer(DoiText::normalized(text(a, DocumentEnums::DoiField)).toLower(),
                          DoiText::normalized(text(b, DocumentEnums::DoiField)).toLower()))
        return true;
    const QStringList isbnsA = isbnKeys(text(a, DocumentEnums::IsbnField));
    const QStringList isbnsB = isbnKeys(text(b, DocumentEnums::IsbnField));
    if (isbnsA.isEmpty() || isbnsB.isEmpty())
        return false;
    // One shared ISBN is enough for no difference, since a record may list several editions; only
    // lists with nothing in common differ.
    const QSet<QString> setA(isbnsA.cbegin(), isbnsA.cend());
    return !std::any_of(isbnsB.cbegin(), isbnsB.cend(),
                        [&setA](const QString &isbn) { return setA.contains(isbn); });
}
