#pragma once

#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include "RecordingPaintDevice.h"

// Records the texts painted on it, each with where it starts in device
// coordinates, instead of rasterising them; rendering a widget into it tells
// which words were drawn where.
class PaintedTextRecorder : public RecordingPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF position;
    };

    explicit PaintedTextRecorder(const QSize &size)
        : RecordingPaintDevice(size, &m_engine)
    { }

    QList<Text> texts() const { return m_engine.texts; }
    QStringList strings() const
    {
        QStringList list;
        for (const Text &text : m_engine.texts)
            list.append(text.text);
        return list;
    }
    QString joined() const { return strings().join(QString()); }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        { }

        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawTextItem(const QPointF &p, const QTextItem &textItem) override
        {
            texts.append({textItem.text(), m_transform.map(p)});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawPath(const QPainterPath &) override { }
        Type type() const override { return QPaintEngine::User; }

        QList<Text> texts;

    private:
        QTransform m_transform;
    };

    Engine m_engine;
};
