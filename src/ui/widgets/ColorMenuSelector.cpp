#include "ui/widgets/ColorMenuSelector.h"

#include <QGuiApplication>
#include <QPainter>

QVector<Annotation::DefaultColor> ColorMenuSelector::m_colorValues;
QHash<Annotation::DefaultColor, QString> ColorMenuSelector::m_colorNames;

ColorMenuSelector::ColorMenuSelector(QWidget *parent)
    : QMenu(parent)
    , m_userDefinedColor(Annotation::defaultColor())
{
    // The native menu reads it to draw swatches.
    setProperty("hasColorActions", true);

    if (m_colorValues.isEmpty()) {
        m_colorValues = {Annotation::YellowColor, Annotation::GreenColor, Annotation::BlueColor,
                         Annotation::PurpleColor, Annotation::PinkColor,  Annotation::RedColor,
                         Annotation::OrangeColor, Annotation::GreyColor};
        m_colorNames.insert(Annotation::YellowColor, tr("Yellow"));
        m_colorNames.insert(Annotation::GreenColor, tr("Green"));
        m_colorNames.insert(Annotation::BlueColor, tr("Blue"));
        m_colorNames.insert(Annotation::PurpleColor, tr("Purple"));
        m_colorNames.insert(Annotation::PinkColor, tr("Pink"));
        m_colorNames.insert(Annotation::RedColor, tr("Red"));
        m_colorNames.insert(Annotation::OrangeColor, tr("Orange"));
        m_colorNames.insert(Annotation::GreyColor, tr("Grey"));
    }

    for (Annotation::DefaultColor value : qAsConst(m_colorValues))
        addStandardMenuEntry(m_colorNames.value(value), value);
    addSeparator();
    m_userDefinedAction = addStandardMenuEntry(m_colorNames.value(Annotation::YellowColor),
                                               Annotation::YellowColor);
    m_userDefinedAction->setVisible(false);
}

void ColorMenuSelector::setColor(const QColor &color)
{
    m_userDefinedAction->setVisible(false);
    for (Annotation::DefaultColor value : qAsConst(m_colorValues)) {
        if (Annotation::defaultColorValue(value) == color)
            return;
    }
    enableUserDefinedColor(color);
}

void ColorMenuSelector::enableUserDefinedColor(const QColor &color)
{
    m_userDefinedAction->setIcon(colorCircleIcon(color, 64, 64, 28.0, 4));
    m_userDefinedAction->setText(tr("Custom"));
    // Menus that draw the swatch from the property must show this colour too.
    m_userDefinedAction->setProperty("color", color);
    m_userDefinedAction->setVisible(true);
    m_userDefinedColor = color;
}

QPixmap ColorMenuSelector::colorCirclePixmap(const QColor &color, int width, int height,
                                             double radius, int penWidth, double devicePixelRatio)
{
    QPixmap pixmap(qRound(width * devicePixelRatio), qRound(height * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    // Qt 5.15 folds high-quality antialiasing into plain antialiasing.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(1.0);
    painter.setBrush(QBrush(color));
    painter.setPen(QPen(QColor(128, 128, 128), penWidth));
    painter.drawEllipse(
            QRectF(width / 2.0 - radius, height / 2.0 - radius, 2 * radius, 2 * radius));
    return pixmap;
}

QIcon ColorMenuSelector::colorCircleIcon(const QColor &color, int width, int height, double radius,
                                         int penWidth)
{
    QIcon icon;
    icon.addPixmap(colorCirclePixmap(color, width, height, radius, penWidth, 1.0), QIcon::Normal,
                   QIcon::Off);
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (!qFuzzyCompare(ratio, 1.0))
        icon.addPixmap(colorCirclePixmap(color, width, height, radius, penWidth, ratio),
                       QIcon::Normal, QIcon::Off);
    return icon;
}

QAction *ColorMenuSelector::addStandardMenuEntry(const QString &text,
                                                 const Annotation::DefaultColor &color)
{
    const QColor value = Annotation::defaultColorValue(color);
    auto *action = new QAction(this);
    action->setIcon(colorCircleIcon(value, 64, 64, 28.0, 4));
    action->setText(text);
    action->setIconVisibleInMenu(true);
    action->setProperty("colorAction", true);
    action->setProperty("color", value);
    connect(action, &QAction::triggered, this, &ColorMenuSelector::selectedColorMenuItem);
    addAction(action);
    return action;
}

void ColorMenuSelector::selectedColorMenuItem()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (action == m_userDefinedAction) {
        emit colorChanged(m_userDefinedColor);
        return;
    }
    // An entry whose text names no preset stands for the default colour.
    const Annotation::DefaultColor value
            = m_colorNames.key(action->text(), Annotation::YellowColor);
    emit colorChanged(Annotation::defaultColorValue(value));
}

#include "moc_ColorMenuSelector.cpp"
