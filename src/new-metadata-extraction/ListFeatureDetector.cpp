#include "ListFeatureDetector.h"

#include "new-metadata-extraction/FeatureEnum.h"

void ListFeatureDetector::detect(const QVector<Token> &tokens, TokenFeatureMap *features) const
{
    for (int i = 0; i < tokens.count(); ++i) {
        const QString &text = tokens.at(i).text;
        // Case-sensitive: an upper-case "AND" is more often part of a title.
        if (text == QLatin1String(",") || text == QLatin1String("&")
            || text == QLatin1String("and"))
            features->addFeature(i, FeatureEnum::List_Separator);
    }
}
