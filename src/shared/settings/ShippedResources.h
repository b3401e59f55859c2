#pragma once

#include <QString>

// The files and folders delivered with the program, under the names the code
// finds them by in the resource folders (`Locations`). Every look-up of a
// delivered resource takes its name from this one table, and the build puts
// each row in the build tree's resource folders.
class ShippedResources
{
public:
    enum Resource {
        ParticleList,
        VanNameList,
        FirstNameList,
        SurnameList,
        ChineseSurnameList,
        CountryNameList,
        PersonTitleList,
        PersonTitleAfterList,
        MonthList,
        EmailCueList,
        InstitutionCueList,
        KeywordsCueList,
        PublicationCueList,
        DictionaryList,
        LineClassifierModel,
        LineClassifierRange,
        ContextClassifierModel,
        ContextClassifierRange,
        JournalsDatabase,
        JournalsList,
        EntryViewConfiguration,
        CitationStyles,
        CitationLocales,
        CitationLocaleNames,
        CiteprocFolder,
        CiteprocPage,
        CiteprocScript,
        PublicationAbbreviations,
        JournalWordAbbreviations,
        WebContent,
        OfflinePage,
        OfflineNoCancelPage,
        OfflineTransparentPage,
        SyncErrorPage,
        MyPublicationsPromptPage,
        GhostNoteImage,
        LogoImage,
        StickyNoteDetailImage,
        StickyNoteColorImage,
        RunPage,
        OpenOfficePluginFolder,
        ResourceCount
    };
    enum Kind { File, Folder };

    struct Entry
    {
        Resource resource;
        // The name in its folder: a path relative to the resource folders,
        // or to the folder row it lies in (the code opens it there, in the
        // folder it found or was given instead).
        const char *name;
        Kind kind;
        int folder;
    };

    static constexpr int NoFolder = -1;
    static constexpr Entry entries[] = {
            {ParticleList, "particles.txt", File, NoFolder},
            {VanNameList, "word-lists/van-names.txt", File, NoFolder},
            {FirstNameList, "word-lists/first-names.txt", File, NoFolder},
            {SurnameList, "word-lists/surnames.txt", File, NoFolder},
            {ChineseSurnameList, "word-lists/chinese-surnames.txt", File, NoFolder},
            {CountryNameList, "word-lists/country-names.txt", File, NoFolder},
            {PersonTitleList, "word-lists/person-titles.txt", File, NoFolder},
            {PersonTitleAfterList, "word-lists/person-titles-after.txt", File, NoFolder},
            {MonthList, "word-lists/months.txt", File, NoFolder},
            {EmailCueList, "word-lists/hint-email.txt", File, NoFolder},
            {InstitutionCueList, "word-lists/hint-institution.txt", File, NoFolder},
            {KeywordsCueList, "word-lists/hint-keywords.txt", File, NoFolder},
            {PublicationCueList, "word-lists/hint-publication.txt", File, NoFolder},
            {DictionaryList, "word-lists/british-english.txt", File, NoFolder},
            {LineClassifierModel, "generated-svm-models/line-classifier.model", File, NoFolder},
            {LineClassifierRange, "generated-svm-models/line-classifier.range", File, NoFolder},
            {ContextClassifierModel, "generated-svm-models/context-classifier.model", File,
             NoFolder},
            {ContextClassifierRange, "generated-svm-models/context-classifier.range", File,
             NoFolder},
            {JournalsDatabase, "journals.sqlite", File, NoFolder},
            {JournalsList, "journals.csv", File, NoFolder},
            {EntryViewConfiguration, "doc-entryview-config.json", File, NoFolder},
            {CitationStyles, "citationStyles-1.0", Folder, NoFolder},
            {CitationLocales, "citationLocales", Folder, NoFolder},
            {CitationLocaleNames, "locales.json", File, CitationLocales},
            {CiteprocFolder, "citeproc-js", Folder, NoFolder},
            {CiteprocPage, "main.html", File, CiteprocFolder},
            {CiteprocScript, "src/corvanta-combined.js", File, CiteprocFolder},
            {PublicationAbbreviations, "publicationAbbreviations", Folder, NoFolder},
            {JournalWordAbbreviations, "ltwa.csv", File, PublicationAbbreviations},
            {WebContent, "webContent", Folder, NoFolder},
            {OfflinePage, "offline.html", File, WebContent},
            {OfflineNoCancelPage, "offline-no-cancel.html", File, WebContent},
            {OfflineTransparentPage, "offline-transparent.html", File, WebContent},
            {SyncErrorPage, "sync-error.html", File, WebContent},
            {MyPublicationsPromptPage, "my-publications-prompt.html", File, WebContent},
            {GhostNoteImage, "ghostNote.png", File, NoFolder},
            {LogoImage, "CorvantaLogo.png", File, NoFolder},
            {StickyNoteDetailImage, "sticky-note-detail.png", File, NoFolder},
            {StickyNoteColorImage, "sticky-note-color.png", File, NoFolder},
            {RunPage, "run.html", File, NoFolder},
            {OpenOfficePluginFolder, "openOfficePlugin", Folder, NoFolder},
    };
    // Each row at the index of its resource, after the folder it lies in.
    static constexpr bool rowsInOrder()
    {
        if (sizeof(entries) / sizeof(entries[0]) != ResourceCount)
            return false;
        for (int i = 0; i < ResourceCount; ++i) {
            if (entries[i].resource != i || entries[i].folder >= i)
                return false;
        }
        return true;
    }

    // The name in its folder ("main.html" in "citeproc-js").
    static constexpr const char *name(Resource resource) { return entries[resource].name; }
    static QString fileName(Resource resource) { return QLatin1String(name(resource)); }
    // The name relative to the resource folders ("citeproc-js/main.html").
    static QString path(Resource resource);
    static Kind kind(Resource resource) { return entries[resource].kind; }
    // The first resource folder's file or folder of that path; empty when no
    // resource folder has it.
    static QString find(Resource resource);
};

static_assert(ShippedResources::rowsInOrder(), "one row per resource, in the enumeration's order");
