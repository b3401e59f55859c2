/*
 * Answers the non-waiting question by blocking: the answer is delivered before askManualEdit()
 * returns, so the empty function it returns has nothing left to cancel.
 */
#include "FormattingErrorHandler.h"

FormattingErrorHandler::~FormattingErrorHandler() = default;

std::function<void()> FormattingErrorHandler::askManualEdit(const QString &displayedText,
                                                            const QString &formattedText,
                                                            const ManualEditAnswer &answered)
{
    answered(confirmManualEdit(displayedText, formattedText));
    return {};
}
