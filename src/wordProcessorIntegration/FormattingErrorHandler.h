#pragma once

#include <QString>

#include <functional>

// Where a formatting run tells the user about a failure or a missing style,
// and asks whether a citation edited by hand keeps its edit.
class FormattingErrorHandler
{
public:
    virtual ~FormattingErrorHandler();

    // citationIndex is the zero-based index of the failing cluster, -1 for
    // the whole run. Returns once the user has seen it.
    virtual void reportError(int citationIndex, const QString &message) = 0;
    virtual void reportMissingStyle(const QString &styleId) = 0;
    // True keeps the manual edit, false goes back to automatic formatting.
    virtual bool confirmManualEdit(const QString &displayedText, const QString &formattedText) = 0;

    using ManualEditAnswer = std::function<void(bool keep)>;
    // The same question without waiting for it: `answered` is called once
    // the user has answered. The call returned takes the question back
    // unanswered (its asker is gone); it may be empty. Unless overridden,
    // asks confirmManualEdit at once.
    virtual std::function<void()> askManualEdit(const QString &displayedText,
                                                const QString &formattedText,
                                                const ManualEditAnswer &answered);
};
