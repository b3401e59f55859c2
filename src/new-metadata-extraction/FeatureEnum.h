/*
 * Numbers the features in three separate enumerations and registers them with Qt's meta-object
 * system, so that other code can walk them and look up their names at run time. The values serve
 * as keys in the feature maps and start again at 0 in each enumeration, so a number has a meaning
 * only together with the map it belongs to.
 */
#pragma once

#include <QObject>

// The feature names of tokens, lines and line neighbourhoods. Values and
// declaration order make up the classifiers' feature vectors and so must
// match the trained model files.
class FeatureEnum
{
    // Supplies the staticMetaObject that Q_ENUM registers with, without making the class a
    // QObject.
    Q_GADGET

public:
    // The 29 entries fill positions 0 to 28 of a line's vector. The 11 line features follow at 29
    // to 39, and the 8 context features, if used, at 40 to 47, so an entry added here would move
    // both groups.
    enum Feature {
        Char_FirstUpper = 0,
        Char_AllUpper = 1,
        Char_AllLetters = 2,
        Char_AllDigits = 3,
        Char_4Digits = 4,
        Char_2Digits = 5,
        Char_SingleInitial = 6,
        Char_LettersThenDigits = 7,
        Char_QuestionMark = 8,
        Char_Colon = 9,
        Char_Period = 10,
        Char_Email = 11,
        Char_Url = 12,
        List_Separator = 13,
        WordList_FirstName = 14,
        WordList_Surname = 15,
        WordList_VanName = 16,
        WordList_Country = 17,
        WordList_Title = 18,
        WordList_Title_After = 19,
        WordList_Month = 20,
        WordList_Dictionary = 21,
        WordList_Article = 22,
        WordList_Cue_Email = 23,
        WordList_Cue_Insitution = 24,
        WordList_Cue_Keywords = 25,
        WordList_Cue_Publication = 26,
        Word_Bold = 27,
        Word_Italic = 28,
    };
    Q_ENUM(Feature)

    enum LineFeature {
        Line_RelativePosition = 0,
        Line_RelativeTokenCount = 1,
        Percentage_FirstUpper = 2,
        Percentage_Initials = 3,
        Percentage_FirstNames = 4,
        Percentage_LastNames = 5,
        Percentage_Titles = 6,
        Percentage_ListSeparator = 7,
        Percentage_Cue_Institution = 8,
        Percentage_Non_WordList = 9,
        Line_RelativeFontSize = 10,
    };
    Q_ENUM(LineFeature)

    enum ContextFeature {
        Context_PreviousIsAuthor = 0,
        Context_PreviousIsTitle = 1,
        Context_NextIsAuthor = 2,
        Context_NextIsTitle = 3,
        Context_FontSizeRelativeToPreviousLine = 4,
        Context_FontSizeRelativeToNextLine = 5,
        Context_PreviousLineEndedWithLowerCaseWord = 6,
        Context_NextLineStartsWithLowerCaseWord = 7,
    };
    Q_ENUM(ContextFeature)
};
