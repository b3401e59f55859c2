#include "FeatureEnum.h"

#include "moc_FeatureEnum.cpp"
