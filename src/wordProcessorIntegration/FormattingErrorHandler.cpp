#include "FormattingErrorHandler.h"

FormattingErrorHandler::~FormattingErrorHandler() = default;
