/*
 * Proposes, field by field, how several copies of a document become one, and fills the gaps of one
 * record from another. suggestMerge works out dates, flags, lists, files, key, privacy, people and
 * notes by rules of their own and leaves the remaining fields to mergeByWeight, which weighs the
 * documents by importer and state. Each proposal carries its source uuids, its value and a flag
 * saying whether it is settled. takeMissingFields applies such a proposal to a record, but only
 * where that record lacks a value, and mergedNameSpellings carries the parts of the names along
 * with the people.
 */
#include "data/DocumentsMerger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

#include "data/DocumentMapper.h"
#include "shared/text/DateTime.h"
#include "shared/text/DateUtils.h"
#include "shared/text/NoteFormatter.h"

DocumentsMerger::DocumentsMerger(QObject *parent)
    : QObject(parent)
{ }

DocumentsMerger *DocumentsMerger::buildDefault(QObject *parent)
{
    auto *merger = new DocumentsMerger(parent);
    merger->m_confirmedBonus = 40;
    merger->m_readBonus = 25;
    // A document's weight adds up these numbers: one entered by hand, confirmed and read scores 50
    // + 40 + 25 = 115, an unread and unconfirmed PDF import 3. An importer that is not listed
    // counts as 0.
    merger->m_importerWeights
            = {{DocumentEnums::ManualImporter, 50},  {DocumentEnums::CiteULikeImporter, 20},
               {DocumentEnums::ZoteroImporter, 20},  {DocumentEnums::CrossRefImporter, 20},
               {DocumentEnums::BibTeXImporter, 15},  {DocumentEnums::RisImporter, 15},
               {DocumentEnums::EndNoteImporter, 15}, {DocumentEnums::PdfImporter, 3},
               {DocumentEnums::UnknownImporter, 0},  {DocumentEnums::MigrationImporter, 0}};
    return merger;
}

bool DocumentsMerger::isPlaceholderTitle(const QString &title)
{
    return Document::isDefaultTitle(title);
}

static QString documentsMergerUuid(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

static bool documentsMergerIsPdf(const DocumentFile &file)
{
    const QString url = file.localFile().toString();
    const int dot = url.lastIndexOf(QLatin1Char('.'));
    // Without a dot, lastIndexOf gives -1 and the whole text is compared.
    return url.mid(dot + 1).toLower() == QLatin1String("pdf");
}

// Puts PDFs before other files and, within each kind, the file found more often first. Equal pairs
// have no order of their own, which is why the caller sorts with stable_sort.
bool documentFilesComparator(const QPair<DocumentFile, int> &a, const QPair<DocumentFile, int> &b)
{
    const bool pdfA = documentsMergerIsPdf(a.first);
    const bool pdfB = documentsMergerIsPdf(b.first);
    if (pdfA != pdfB)
        return pdfA;
    return a.second > b.second;
}

bool operator==(const QPair<DocumentFile, int> &a, const QPair<DocumentFile, int> &b)
{
    return a.first.hash() == b.first.hash();
}

int DocumentsMerger::weight(const Document::Pointer &document) const
{
    int total = m_importerWeights.value(
            document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField), 0);
    if (document->fieldValue<bool>(DocumentEnums::ReadField))
        total += m_readBonus;
    if (document->fieldValue<bool>(DocumentEnums::ConfirmedField))
        total += m_confirmedBonus;
    return total;
}

// The type may be stored as the enum itself or as a plain number; both give the same result here.
static DocumentEnums::Type documentsMergerType(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<DocumentEnums::Type>())
        return value.value<DocumentEnums::Type>();
    return static_cast<DocumentEnums::Type>(value.toInt());
}

DocumentsMerger::MergedField
DocumentsMerger::mergeByWeight(DocumentEnums::Field field,
                               const QList<Document::Pointer> &documents) const
{
    // Groups in the order their value is first met, so ties always go the
    // same way.
    QList<FieldInfos> groups;
    QHash<QByteArray, int> groupByKey;
    for (const Document::Pointer &document : documents) {
        const QVariant value = document->fieldValue<QVariant>(field);
        if (!value.isValid() || value.isNull())
            continue;
        // The type is keyed by its number, so that an enum value and an integer for the same type
        // fall into one group.
        const QByteArray key = field == DocumentEnums::TypeField
                ? QByteArray::number(static_cast<int>(documentsMergerType(value)))
                : value.toByteArray();
        const int documentWeight = weight(document);
        auto found = groupByKey.constFind(key);
        if (found == groupByKey.constEnd()) {
            groupByKey.insert(key, groups.size());
            groups.append({{documentsMergerUuid(document)}, value, documentWeight});
        } else {
            FieldInfos &group = groups[found.value()];
            group.sources.append(documentsMergerUuid(document));
            // A group is as heavy as its heaviest document; how many agree counts separately, in
            // the product below.
            group.weight = qMax(group.weight, documentWeight);
        }
    }
    // Makes sure that an undisputed value can win even when its documents weigh 0: one source
    // gives 1 * (0 + 1) = 1, which beats the initial 0.
    if (groups.size() == 1)
        groups.first().weight += 1;
    const FieldInfos *chosen = nullptr;
    qint64 best = 0;
    for (const FieldInfos &group : qAsConst(groups)) {
        // Generic says nothing about the kind of work, so it yields to any other type but stands
        // when it is the only one.
        if (field == DocumentEnums::TypeField && groups.size() > 1
            && documentsMergerType(group.value) == DocumentEnums::Generic)
            continue;
        // A record whose title was not found must not give its placeholder
        // to the merge of one that has a title.
        if (field == DocumentEnums::TitleField && groups.size() > 1
            && isPlaceholderTitle(group.value.toString()))
            continue;
        // Agreement and weight multiply: two PDF imports sharing a title give 2 * 3 = 6 and lose
        // to one CrossRef import with 1 * 20 = 20.
        const qint64 product = qint64(group.sources.size()) * group.weight;
        // Strictly greater, so of equal products the group met first stays.
        if (product > best) {
            best = product;
            // Points into groups, which must not be changed until the result has been copied out
            // below.
            chosen = &group;
        }
    }
    if (!chosen)
        return MergedField();
    // Settled when there was one distinct value. Documents without a value do not count against
    // it.
    return MergedField(chosen->sources, chosen->value, groups.size() == 1);
}

QHash<DocumentEnums::Field, DocumentsMerger::MergedField>
DocumentsMerger::suggestMerge(const QList<Document::Pointer> &documents) const
{
    // Null pointers and documents waiting for deletion take no part. Everything below works on
    // this list, and its first document plays a special role in several fields.
    QList<Document::Pointer> live;
    for (const Document::Pointer &document : documents) {
        if (document && !document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
            live.append(document);
    }

    QDateTime added;
    QStringList addedSources;
    bool addedSettled = true;
    QStringList read;
    QStringList favourite;
    DateTime accessed;
    QString accessedText;
    QStringList accessedSources;
    QList<QUrl> urls;
    QStringList keywords;
    QStringList tags;
    QStringList urlSources;
    QStringList keywordSources;
    QStringList tagSources;
    QList<QPair<DocumentFile, int>> files;
    QStringList fileSources;
    bool filesSettled = true;

    const auto addSource = [](QStringList &sources, const QString &uuid) {
        if (!sources.contains(uuid))
            sources.append(uuid);
    };
    for (int index = 0; index < live.size(); ++index) {
        const Document::Pointer &document = live.at(index);
        const QString uuid = documentsMergerUuid(document);
        const bool first = index == 0;

        // A document without an added date never beats one with a date.
        const QDateTime date = document->fieldValue<QDateTime>(DocumentEnums::AddedField);
        // The first document sets the starting point even without a date; after that only a valid
        // and earlier date replaces it.
        if ((first && addedSources.isEmpty())
            || (date.isValid() && (!added.isValid() || date < added))) {
            added = date;
            addedSources = QStringList {uuid};
            // Settled here means that the first document's date was kept, not that all the dates
            // are the same.
            addedSettled = first;
        } else if (date == added) {
            // Two missing dates compare equal as well, so documents without a date share the
            // source list until a dated one replaces it.
            addedSources.append(uuid);
        }

        if (document->fieldValue<bool>(DocumentEnums::ReadField))
            read.append(uuid);
        if (document->fieldValue<bool>(DocumentEnums::FavouriteField))
            favourite.append(uuid);

        const QString accessedRaw = document->fieldValue<QString>(DocumentEnums::DateAccessedField);
        const DateTime accessedDate = DateUtils::fromFreeText(accessedRaw);
        const int comparison = accessedDate.cmp(accessed);
        // The more complete date wins, so one with a day beats a bare year. Between equally
        // complete dates, the one that compares lower wins.
        if (accessedDate.completeness() > accessed.completeness()
            || (accessedDate.completeness() == accessed.completeness() && comparison == -1)) {
            accessed = accessedDate;
            // Keeps the text as it was written, since that and not the parsed date goes into the
            // proposal.
            accessedText = accessedRaw;
            accessedSources = QStringList {uuid};
        } else if (accessedDate.completeness() == accessed.completeness() && comparison == 0) {
            accessedSources.append(uuid);
        }

        bool addedEntries = false;
        // The first document is never named as a source of these three lists, and the resulting
        // lists are always proposed as settled.
        mergeLists(document->urls(), urls, addedEntries);
        if (addedEntries && !first)
            addSource(urlSources, uuid);
        mergeLists(document->keywords(), keywords, addedEntries);
        if (addedEntries && !first)
            addSource(keywordSources, uuid);
        mergeLists(document->tags(), tags, addedEntries);
        if (addedEntries && !first)
            addSource(tagSources, uuid);

        for (const DocumentFile &file : document->files()) {
            // Files are the same when their hashes are, whatever their names or places.
            auto known = std::find_if(files.begin(), files.end(),
                                      [&file](const QPair<DocumentFile, int> &candidate) {
                                          return candidate.first.hash() == file.hash();
                                      });
            if (known != files.end()) {
                // Counts the further copies for the sort below; the document that brought the file
                // first remains its source.
                ++known->second;
                continue;
            }
            files.append({file, 1});
            addSource(fileSources, uuid);
            // A later document brought a file that the earlier ones lack. With f1 in the first and
            // f1 and f2 in the second, f1 counts 2, f2 counts 1, and the list is unsettled.
            if (!first)
                filesSettled = false;
        }
    }

    QHash<DocumentEnums::Field, MergedField> proposal;
    proposal.insert(DocumentEnums::AddedField, {addedSources, added, addedSettled});
    // One read copy is enough to propose the merged document as read, but the proposal is settled
    // only when all copies are. The favourite flag below follows the same rule.
    proposal.insert(DocumentEnums::ReadField, {read, !read.isEmpty(), read.size() == live.size()});
    proposal.insert(DocumentEnums::FavouriteField,
                    {favourite, !favourite.isEmpty(), favourite.size() == live.size()});
    if (!urls.isEmpty())
        proposal.insert(DocumentEnums::UrlsField, {urlSources, QVariant::fromValue(urls), true});
    if (!keywords.isEmpty())
        proposal.insert(DocumentEnums::KeywordsField, {keywordSources, keywords, true});
    if (!tags.isEmpty())
        proposal.insert(DocumentEnums::TagsField, {tagSources, tags, true});
    if (!files.isEmpty()) {
        // The counts are needed only for this order; the proposal holds the files alone.
        std::stable_sort(files.begin(), files.end(), documentFilesComparator);
        QList<DocumentFile> sorted;
        for (const auto &candidate : qAsConst(files))
            sorted.append(candidate.first);
        proposal.insert(DocumentEnums::FilesField,
                        {fileSources, QVariant::fromValue(sorted), filesSettled});
    }
    // Without any date that could be parsed, no date is proposed here.
    if (accessed.completeness() > 0)
        proposal.insert(DocumentEnums::DateAccessedField,
                        {accessedSources, accessedText, accessedSources.size() == live.size()});

    // The citation key is how the user's manuscripts name the document: the
    // merge keeps the key of the document that was in the library first (the
    // one whose date added it keeps), not a later copy's.
    {
        QString key;
        QDateTime keyAdded;
        QSet<QString> keys;
        for (const Document::Pointer &document : qAsConst(live)) {
            const QString candidate
                    = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
            if (candidate.isEmpty())
                continue;
            keys.insert(candidate);
            const QDateTime date = document->fieldValue<QDateTime>(DocumentEnums::AddedField);
            // The first key found stands until a dated document beats it: an undated one loses to
            // any dated one, and of two dated ones the earlier wins.
            if (key.isEmpty() || (date.isValid() && (!keyAdded.isValid() || date < keyAdded))) {
                key = candidate;
                keyAdded = date;
            }
        }
        QStringList keySources;
        for (const Document::Pointer &document : qAsConst(live)) {
            // Every document that carries the chosen key is a source, not just the one that
            // decided it.
            if (document->fieldValue<QString>(DocumentEnums::CitationKeyField) == key)
                keySources.append(documentsMergerUuid(document));
        }
        if (!key.isEmpty())
            proposal.insert(DocumentEnums::CitationKeyField, {keySources, key, keys.size() == 1});
    }

    QStringList published;
    QStringList unpublished;
    for (const Document::Pointer &document : qAsConst(live)) {
        if (document->fieldValue<DocumentEnums::Privacy>(DocumentEnums::PrivacyField)
            == DocumentEnums::PublishedDocument)
            published.append(documentsMergerUuid(document));
        else
            unpublished.append(documentsMergerUuid(document));
    }
    // The merged document counts as published only when no copy is unpublished. A single
    // unpublished copy makes it a normal document, and the mixture leaves the field unsettled.
    if (unpublished.isEmpty())
        proposal.insert(DocumentEnums::PrivacyField,
                        {published, QVariant::fromValue(DocumentEnums::PublishedDocument), true});
    else
        proposal.insert(DocumentEnums::PrivacyField,
                        {unpublished, QVariant::fromValue(DocumentEnums::NormalDocument),
                         published.isEmpty()});

    for (const DocumentEnums::Field field :
         {DocumentEnums::AuthorsField, DocumentEnums::TranslatorsField}) {
        bool settled = true;
        QStringList sources;
        const QList<QStringList> persons = getMergedPersons(field, live, &settled, sources);
        // An empty list is not proposed here, which leaves the field to the weighted pass below.
        // Notes are handled the same way.
        if (!persons.isEmpty())
            proposal.insert(field, {sources, QVariant::fromValue(persons), settled});
    }

    {
        bool settled = true;
        QStringList sources;
        const QString notes = getMergedNotes(live, &settled, sources);
        if (!notes.isEmpty())
            proposal.insert(DocumentEnums::NoteField, {sources, notes, settled});
    }

    if (!live.isEmpty()) {
        // These are left out of the weighted pass: they describe a single record or, like
        // LastField, are not to be weighed. The importer gets its own entry at the end.
        static const QSet<DocumentEnums::Field> kept {
                DocumentEnums::ConfirmedField,       DocumentEnums::DeduplicatedField,
                DocumentEnums::DeletionPendingField, DocumentEnums::UuidField,
                DocumentEnums::ImporterField,        DocumentEnums::LastField};
        const QMetaEnum fields = QMetaEnum::fromType<DocumentEnums::Field>();
        for (int i = 0; i < fields.keyCount(); ++i) {
            const auto field = static_cast<DocumentEnums::Field>(fields.value(i));
            // A field that already has a proposal keeps it, so the special rules above must run
            // before this loop.
            if (kept.contains(field) || proposal.contains(field))
                continue;
            // This may insert an entry without a valid value when no group was chosen, so users of
            // the proposal have to check the value.
            proposal.insert(field, mergeByWeight(field, live));
        }
    }

    // The importer is the same for every merge: it names no source and is always unsettled.
    proposal.insert(
            DocumentEnums::ImporterField,
            {QStringList(), QVariant::fromValue(DocumentEnums::MergedDocumentsImporter), false});
    return proposal;
}

// Identifies a person by surname and first initial, without regard to case: "John Smith" and "J.
// Smith" both give "smith|j". The list must not be empty. A person with a single name has it as
// first and last, and an empty first name is marked by a null character.
static QString documentsMergerPersonKey(const QStringList &person)
{
    const QString surname = person.last().toLower();
    const QString first = person.first().toLower();
    return surname + QLatin1Char('|') + (first.isEmpty() ? QChar(0) : first.at(0));
}

// The words of a person's given names: "Yee-Whye", "Y. W." and "Y.-W." all
// give two.
static QStringList documentsMergerGivenNameWords(const QStringList &person)
{
    static const QRegularExpression separators(QStringLiteral("[\\s.\\-]+"));
    QStringList words;
    // Stops before the last entry, which is the surname.
    for (int i = 0; i + 1 < person.size(); ++i)
        words += person.at(i).toLower().split(separators, Qt::SkipEmptyParts);
    return words;
}

// Whether every given name of `full` starts with the one of `other` in its
// place, as "Yee-Whye" does "Y. W.": then `full` writes out all that
// `other` says.
static bool documentsMergerWritesOut(const QStringList &full, const QStringList &other)
{
    const QStringList fullWords = documentsMergerGivenNameWords(full);
    const QStringList otherWords = documentsMergerGivenNameWords(other);
    // Names with different numbers of words are not two forms of the same thing: "John" does not
    // write out "J. M.". Without any given names there is nothing to compare.
    if (fullWords.isEmpty() || fullWords.size() != otherWords.size())
        return false;
    for (int i = 0; i < fullWords.size(); ++i) {
        if (!fullWords.at(i).startsWith(otherWords.at(i)))
            return false;
    }
    return true;
}

// Builds one list of people in two passes: the first gathers the keys in order and every spelling
// under its key, the second folds the spellings of each key into one person. The settled flag is
// only ever lowered, so the caller has to start it at true.
QList<QStringList> DocumentsMerger::getMergedPersons(DocumentEnums::Field field,
                                                     const QList<Document::Pointer> &documents,
                                                     bool *settled, QStringList &sources)
{
    QStringList keys;
    QHash<QString, QList<QStringList>> forms;
    for (const Document::Pointer &document : documents) {
        const QList<QStringList> persons = document->fieldValue<QList<QStringList>>(field);
        for (int i = 0; i < persons.size(); ++i) {
            const QStringList &person = persons.at(i);
            if (person.isEmpty())
                continue;
            const QString key = documentsMergerPersonKey(person);
            QList<QStringList> &known = forms[key];
            if (!known.contains(person))
                known.append(person);
            if (i < keys.size()) {
                // A key that differs at this position goes in there and pushes the rest back. With
                // A, B in one document and A, C, B in the next, C is inserted at 1 and the
                // following B matches again, giving A, C, B. Lists A, B and B, A give B, A, B,
                // which the removal of duplicates turns into B, A.
                if (keys.at(i) != key)
                    keys.insert(i, key);
            } else {
                keys.append(key);
            }
        }
    }

    // Documents that list the same people in other orders put a key in
    // more than once; each person is listed once.
    keys.removeDuplicates();

    QList<QStringList> merged;
    for (const QString &key : qAsConst(keys)) {
        const QList<QStringList> &known = forms[key];
        // Only different spellings of a person make the list unsettled; a person missing from some
        // document does not.
        if (known.size() > 1 && settled)
            *settled = false;
        QStringList person = known.first();
        for (int f = 1; f < known.size(); ++f) {
            const QStringList &other = known.at(f);
            // Two spellings of the same given names keep the fuller one
            // whole; folding them part by part would add the initials of
            // a hyphenated name as names of their own.
            if (documentsMergerWritesOut(person, other))
                continue;
            if (documentsMergerWritesOut(other, person)) {
                // The surnames are equal but for case, as the key ignores it. The spelling met
                // first is kept: "Y. W. Teh" followed by "Yee-Whye TEH" gives "Yee-Whye Teh".
                const QString surname = person.last();
                person = other;
                person.last() = surname;
                continue;
            }
            // Reached when neither form writes out the other. "John Smith" with "J. M. Smith",
            // held as separate parts, keeps "John" at 0, since "J." is its beginning, and then
            // finds no given name at 1 and inserts "M." before the surname: "John M. Smith".
            for (int j = 0; j < other.size() - 1; ++j) {
                if (j < person.size() - 1) {
                    const QString &mine = person.at(j);
                    const QString &theirs = other.at(j);
                    const bool mineShorter = mine.size() <= theirs.size();
                    const QString &shorter = mineShorter ? mine : theirs;
                    const QString &longer = mineShorter ? theirs : mine;
                    // An initial such as "J." stands for any name it starts.
                    const QRegularExpression prefix(
                            QStringLiteral("^%1.*$").arg(shorter.toLower()));
                    if (prefix.match(longer.toLower()).hasMatch())
                        person[j] = longer;
                    else
                        person.insert(j, theirs);
                } else {
                    person.insert(j, other.at(j));
                }
            }
        }
        merged.append(person);
    }

    // A document is a source only if it has one of the merged people in exactly the final
    // spelling. A name folded together from two spellings may therefore add no source.
    for (const QStringList &person : qAsConst(merged)) {
        for (const Document::Pointer &document : documents) {
            const QString uuid = documentsMergerUuid(document);
            if (document->fieldValue<QList<QStringList>>(field).contains(person)
                && !sources.contains(uuid))
                sources.append(uuid);
        }
    }
    return merged;
}

QString DocumentsMerger::getMergedNotes(const QList<Document::Pointer> &documents, bool *settled,
                                        QStringList &sources)
{
    QStringList texts;
    // For each distinct text, in the same order as texts, the positions of the documents that have
    // it.
    QList<QList<int>> groups;
    for (int i = 0; i < documents.size(); ++i) {
        const QString note = documents.at(i)->fieldValue<QString>(DocumentEnums::NoteField);
        if (note.isEmpty())
            continue;
        // Every document with a note is a source, including those that repeat a text.
        sources.append(documentsMergerUuid(documents.at(i)));
        const int group = texts.indexOf(note);
        if (group < 0) {
            texts.append(note);
            groups.append({i});
        } else {
            groups[group].append(i);
        }
    }
    // The note is passed on unchanged when all documents share it, and is empty when none has one.
    // A note that only some of them have goes on to get a heading, as differing notes do.
    if (groups.isEmpty() || (groups.size() == 1 && groups.first().size() == documents.size())) {
        if (settled)
            *settled = true;
        return texts.value(0);
    }
    if (settled)
        *settled = false;
    QStringList parts;
    for (int g = 0; g < groups.size(); ++g) {
        QString header = QStringLiteral("<b>");
        // One heading names all the documents with this text, numbered by their place in the given
        // list from 1. Documents 1 and 3 with the same note share a single copy of it.
        for (int n = 0; n < groups.at(g).size(); ++n) {
            const Document::Pointer &document = documents.at(groups.at(g).at(n));
            header += n == 0 ? QCoreApplication::translate("DocumentsMerger", "From")
                             : QCoreApplication::translate("DocumentsMerger", "And ");
            // Titles and names are text inside the note's markup.
            header += QCoreApplication::translate("DocumentsMerger",
                                                  " Duplicate %1 (<i>%2</i> - %3)<br/>")
                              .arg(groups.at(g).at(n) + 1)
                              .arg(document->fieldValue<QString>(DocumentEnums::TitleField)
                                           .toHtmlEscaped(),
                                   document->peopleLine().toHtmlEscaped());
        }
        header += QStringLiteral("</b>");
        // Both texts are filled in by one call to arg, so that a "%2" inside a title or a note is
        // not taken for a place marker.
        parts.append(QStringLiteral("%1<br/>%2").arg(header, texts.at(g)));
    }
    return NoteFormatter::format(parts.join(QStringLiteral("<br/><br/>")));
}

// Finds the stored name parts for the people of a merged document. Parts it already has are kept;
// a person without any gets them from the first source, in the given order, that knows the same
// name in the same field. A field without an entry in takenFrom may use all sources, while one
// with an entry uses just the documents listed there.
NameSpellings DocumentsMerger::mergedNameSpellings(
        const Document::Pointer &merged, const QList<Document::Pointer> &sources,
        const QHash<DocumentEnums::Field, QStringList> &takenFrom)
{
    NameSpellings spellings = merged->nameSpellings();
    QList<NameSpellings> all;
    QHash<QString, NameSpellings> byUuid;
    for (const Document::Pointer &source : sources) {
        const NameSpellings ofSource = source->nameSpellings();
        // Sources without any spellings are left out here, so a uuid listed in takenFrom may be
        // missing from byUuid below.
        if (ofSource.isEmpty())
            continue;
        all.append(ofSource);
        byUuid.insert(documentsMergerUuid(source), ofSource);
    }
    if (all.isEmpty())
        return spellings;
    for (const DocumentMapper::ContributorField &entry : DocumentMapper::contributorFields()) {
        // A list picked from one document is that document's: the same
        // text in another one may have been given other parts.
        QList<NameSpellings> given;
        const auto taken = takenFrom.constFind(entry.field);
        if (taken == takenFrom.constEnd()) {
            given = all;
        } else {
            for (const QString &uuid : *taken) {
                const auto found = byUuid.constFind(uuid);
                if (found != byUuid.constEnd())
                    given.append(*found);
            }
        }
        if (given.isEmpty())
            continue;
        const QList<QStringList> people = merged->fieldValue<QList<QStringList>>(entry.field);
        QVector<QVariantMap> parts = spellings.partsOfList(entry.field, people);
        // Gives every person a slot, so that the index used for people is valid for parts as well.
        parts.resize(people.size());
        bool changed = false;
        for (int i = 0; i < people.size(); ++i) {
            if (people.at(i).isEmpty() || !parts.at(i).isEmpty())
                continue;
            // A name may stand in a list more than once; the occurrence tells the equal ones
            // apart.
            const int occurrence = NameSpellings::occurrenceAt(people, i);
            QStringList person = people.at(i);
            // The family name is the last entry; what remains, joined by spaces, is the text of
            // the given names.
            const QString family = person.takeLast();
            const QString givenNames = person.join(QLatin1Char(' '));
            for (const NameSpellings &ofSource : qAsConst(given)) {
                QVariantMap found = ofSource.partsOf(entry.field, occurrence, givenNames, family);
                // A source that names fewer people of this text gave its
                // first one the parts.
                if (found.isEmpty())
                    found = ofSource.partsOf(entry.field, 0, givenNames, family);
                if (found.isEmpty())
                    continue;
                parts[i] = found;
                changed = true;
                break;
            }
        }
        // Fields for which no source had anything to add are not written back.
        if (changed)
            spellings.setList(entry.field, people, parts);
    }
    return spellings;
}

// Fills in what the first record lacks from the second and returns the fields that were set, in
// the order of their enum values. A value that the first record already has is left alone, even
// where the proposal would prefer another. Nothing happens when either pointer is null or both are
// the same document.
QList<DocumentEnums::Field> DocumentsMerger::takeMissingFields(const Document::Pointer &into,
                                                               const Document::Pointer &from) const
{
    QList<DocumentEnums::Field> taken;
    if (!into || !from || into == from)
        return taken;
    // What each record is in the library, not what it says of the work:
    // its identity, dates, state, files and the like stay its own.
    static const QSet<DocumentEnums::Field> own {DocumentEnums::CitationField,
                                                 DocumentEnums::SearchResultField,
                                                 DocumentEnums::AttachmentIconField,
                                                 DocumentEnums::ExternalSortOrderField,
                                                 DocumentEnums::PresentInLibraryField,
                                                 DocumentEnums::LastReadField,
                                                 DocumentEnums::NullField,
                                                 DocumentEnums::ConfirmedField,
                                                 DocumentEnums::DeduplicatedField,
                                                 DocumentEnums::DeletionPendingField,
                                                 DocumentEnums::FavouriteField,
                                                 DocumentEnums::ReadField,
                                                 DocumentEnums::UuidField,
                                                 DocumentEnums::UserField,
                                                 DocumentEnums::AddedField,
                                                 DocumentEnums::ModifiedField,
                                                 DocumentEnums::FilesField,
                                                 DocumentEnums::ImporterField,
                                                 DocumentEnums::PrivacyField,
                                                 DocumentEnums::EditableSeparatorField,
                                                 DocumentEnums::HideFromCorvantaWebIndexField,
                                                 DocumentEnums::LastUpdateField,
                                                 DocumentEnums::OwnerField,
                                                 DocumentEnums::LastField};
    const QHash<DocumentEnums::Field, MergedField> proposal = suggestMerge({into, from});
    QList<DocumentEnums::Field> fields = proposal.keys();
    // The keys of a hash come in no fixed order; sorting makes the order of the changes and of the
    // result repeatable.
    std::sort(fields.begin(), fields.end());
    QList<QPair<DocumentEnums::Field, QVariant>> lacking;
    bool people = false;
    for (const DocumentEnums::Field field : qAsConst(fields)) {
        if (own.contains(field))
            continue;
        const QVariant value = proposal.value(field).value;
        // The proposal also holds entries for fields in which neither record has anything.
        if (!value.isValid() || value.isNull() || into->isEmptyString(value))
            continue;
        // Two fields can hold a value and still be lacking: a title that is only a placeholder,
        // and a type that is unset or Generic, provided the proposed type differs.
        bool lacks = !into->fieldHasValue(field);
        if (field == DocumentEnums::TitleField)
            lacks = lacks
                    || isPlaceholderTitle(into->fieldValue<QString>(DocumentEnums::TitleField));
        else if (field == DocumentEnums::TypeField)
            lacks = (!into->isTypeSet() || into->type() == DocumentEnums::Generic)
                    && documentsMergerType(value) != into->type();
        if (!lacks)
            continue;
        // Collected first and applied later, because the name parts have to be worked out from all
        // the new people before any of them is set.
        lacking.append({field, value});
        if (value.userType() == qMetaTypeId<QList<QStringList>>())
            people = true;
    }
    // The names' parts go with them, set before the names are: the library
    // writes a name's row with its parts.
    if (people) {
        // The parts are matched against the people as they will be, so the new lists are put into
        // a detached copy, and the record itself gets its spellings before its names.
        const Document::Pointer merged = into->detachedCopy();
        for (const auto &entry : qAsConst(lacking)) {
            if (entry.second.userType() == qMetaTypeId<QList<QStringList>>())
                merged->setFieldValue(entry.first, entry.second);
        }
        into->setNameSpellings(mergedNameSpellings(merged, {from}));
    }
    for (const auto &entry : qAsConst(lacking)) {
        const DocumentEnums::Field field = entry.first;
        const QVariant &value = entry.second;
        // The type, tags, keywords and URLs go through setters of their own; the other fields use
        // the general one, and a field that it refuses is not reported as taken.
        if (field == DocumentEnums::TypeField)
            into->setType(documentsMergerType(value));
        else if (field == DocumentEnums::TagsField)
            into->setTags(value.toStringList());
        else if (field == DocumentEnums::KeywordsField)
            into->setKeywords(value.toStringList());
        else if (field == DocumentEnums::UrlsField)
            into->setUrls(value.value<QList<QUrl>>());
        else if (!into->setFieldValue(field, value))
            continue;
        taken.append(field);
    }
    return taken;
}

// Keeps the first file of each hash, in the given order, and returns clones instead of the files
// passed in.
QList<DocumentFile> DocumentsMerger::getMergedDocumentFiles(const QList<DocumentFile> &files)
{
    QList<DocumentFile> merged;
    QSet<QString> hashes;
    for (const DocumentFile &file : files) {
        if (hashes.contains(file.hash()))
            continue;
        hashes.insert(file.hash());
        merged.append(file.clone());
    }
    return merged;
}

#include "moc_DocumentsMerger.cpp"
