#pragma once

#include "wordProcessorIntegration/FormattingErrorHandler.h"

// Asks and tells through modal message boxes that stay above the word
// processor, which usually has the focus while a document is formatted.
class MessageBoxErrorHandler : public FormattingErrorHandler
{
public:
    MessageBoxErrorHandler();
    ~MessageBoxErrorHandler() override;

    void reportError(int citationIndex, const QString &message) override;
    void reportMissingStyle(const QString &styleId) override;
    bool confirmManualEdit(const QString &displayedText, const QString &formattedText) override;
    // A box that waits for nobody: the program goes on while it is open.
    std::function<void()> askManualEdit(const QString &displayedText,
                                        const QString &formattedText,
                                        const ManualEditAnswer &answered) override;
};
