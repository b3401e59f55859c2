#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QVariant>

// Facts "key has feature", some with a value (line features carry numbers,
// token features only membership). Keys are token or line indexes.
template<typename Key>
class FeatureMapBase
{
public:
    struct FeatureData
    {
        int feature = 0;
        QVariant value;
    };

    void addFeature(const Key &key, int feature, const QVariant &value = QVariant())
    {
        m_features[feature].insert(key);
        if (!value.isNull())
            m_data.insert(key, FeatureData {feature, value});
    }

    bool hasFeature(const Key &key, int feature) const
    {
        const auto it = m_features.constFind(feature);
        return it != m_features.cend() && it->contains(key);
    }

    // The value added last for the feature, or an invalid QVariant.
    QVariant data(const Key &key, int feature) const
    {
        // A multi-hash hands out the most recently inserted entry first.
        for (auto it = m_data.constFind(key); it != m_data.cend() && it.key() == key; ++it) {
            if (it->feature == feature)
                return it->value;
        }
        return QVariant();
    }

    QList<int> features(const Key &key) const
    {
        QList<int> result;
        for (auto it = m_features.cbegin(); it != m_features.cend(); ++it) {
            if (it->contains(key))
                result << it.key();
        }
        return result;
    }

private:
    QHash<int, QSet<Key>> m_features;
    QMultiHash<Key, FeatureData> m_data;
};

// Distinct types, so token and line maps cannot be mixed up.
class TokenFeatureMap : public FeatureMapBase<int>
{
};

class LineFeatureMap : public FeatureMapBase<int>
{
};

class LineContextFeatureMap : public FeatureMapBase<int>
{
};
