#pragma once

class QStyle;

// The platform style under the program's proxy styles (up to two of them).
QStyle *findBaseStyle(QStyle *style);
