/*
 * Sets the text and button of the action panel from counts the caller has worked out for the
 * selection. The button is offered only while at least one selected document is not in the
 * library.
 */
#include "ui/CustomDocumentsViewPresenter.h"

#include <QCoreApplication>

#include "ui/DocumentSimpleActionPanel.h"

void fillDocumentActionPanel(DocumentSimpleActionPanel *panel, int selectedCount,
                             int notInLibraryCount, bool allHaveFiles, bool noneHaveFiles)
{
    // Must equal the context in the QT_TRANSLATE_NOOP calls below, or the button texts are not
    // found in the translations.
    const char *context = "CustomDocumentsViewPresenter";
    if (notInLibraryCount == 0) {
        panel->setActionText(QCoreApplication::translate(context, "Saved to library"));
        panel->setButton(false, QString());
        return;
    }
    // The cases go from special to general: 1 of 1 takes the singular, 3 of 3 the plural, and 2 of
    // 5 the text with both numbers.
    if (selectedCount == 1)
        panel->setActionText(
                QCoreApplication::translate(context, "This document is not in your library"));
    else if (selectedCount == notInLibraryCount)
        panel->setActionText(
                QCoreApplication::translate(context, "These documents are not in your library"));
    else
        panel->setActionText(
                QCoreApplication::translate(context, "%1 of %2 documents are not in your library")
                        .arg(notInLibraryCount)
                        .arg(selectedCount));

    // Only marks the texts for translation; the lookup follows below. A mix of documents with and
    // without files gets plain "Save".
    const char *button = allHaveFiles
            ? QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save PDF")
            : !noneHaveFiles ? QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save")
            : selectedCount == 1
            ? QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save Reference")
            : QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save References");
    panel->setButton(true, QCoreApplication::translate(context, button));
}
