/*
 * Defines the destructor through which implementations are deleted via the interface.
 */
#include "PdfPasswordProvider.h"

PdfPasswordProvider::~PdfPasswordProvider() = default;
