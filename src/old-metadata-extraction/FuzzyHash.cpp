#include "FuzzyHash.h"

FuzzyHash::FuzzyHash(int a, int b, int c)
    : m_values {a, b}
    , m_extraValue(c)
{ }
