#pragma once

#include <QImage>
#include <QString>

// Tells whether a field of the details pane paints its grey hint: grabbed
// with the hint and without it, the pictures differ exactly when it shows.
// Hold a HintProbe meanwhile, so a focused field's text cursor stays still.
template<typename Field>
bool greyTextIsShown(Field *field)
{
    const QString hint = field->greyText();
    const QImage withHint = field->grab().toImage();
    field->setGreyText(QString());
    const QImage withoutHint = field->grab().toImage();
    field->setGreyText(hint);
    return withHint != withoutHint;
}
