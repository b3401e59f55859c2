#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>

// A paint device of a fixed size at 96 dpi painting through an engine the
// test supplies, so the test records what is painted instead of pixels.
class RecordingPaintDevice : public QPaintDevice
{
public:
    // The engine must outlive the device's painters.
    RecordingPaintDevice(const QSize &size, QPaintEngine *engine)
        : m_size(size)
        , m_engine(engine)
    { }

    QPaintEngine *paintEngine() const override { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    QPaintEngine *m_engine;
};
