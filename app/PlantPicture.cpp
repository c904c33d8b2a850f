/*
 * Draws the main window's picture in code onto a pixmap of the given size: sky and ground, smoke,
 * chimney, a saw-tooth workshop with windows and a gate, and a gable-roofed warehouse with a gear
 * over its door. Every position and size is a fraction of the width or height, so the scene scales
 * with any size asked for. Later shapes are painted over earlier ones, so the drawing order
 * decides what covers what.
 */
#include "app/PlantPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap plantPicture(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // The horizon sits at 78% of the height. At 760x480 that is y = 374.4, and every building
    // stands on this line.
    const qreal ground = h * 0.78;

    QLinearGradient sky(0, 0, 0, ground);
    sky.setColorAt(0, QColor(0x9c, 0xc4, 0xe4));
    sky.setColorAt(1, QColor(0xe4, 0xee, 0xf4));
    // The sky and ground fills together cover every pixel, from 0 to ground and from ground to h,
    // so nothing of the pixmap's uninitialised content shows.
    p.fillRect(QRectF(0, 0, w, ground), sky);
    p.fillRect(QRectF(0, ground, w, h - ground), QColor(0x7a, 0x8a, 0x6a));

    // Smoke from the boiler house.
    p.setPen(Qt::NoPen);
    // No pen is set after this, so every shape from here on is drawn without an outline. The alpha
    // of 150 lets overlapping puffs show through each other.
    p.setBrush(QColor(255, 255, 255, 150));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(w * 0.16 + i * w * 0.035, h * 0.22 - i * h * 0.035),
                      w * (0.02 + i * 0.007), h * (0.025 + i * 0.008));

    const QColor wall(0x8c, 0x5a, 0x46), roof(0x5a, 0x5e, 0x66), glass(0xd8, 0xe6, 0xee);
    // Chimney.
    p.setBrush(QColor(0x70, 0x48, 0x38));
    p.drawRect(QRectF(w * 0.14, h * 0.25, w * 0.04, ground - h * 0.25));
    // Saw-tooth workshop.
    const qreal shopLeft = w * 0.08, shopRight = w * 0.62, shopTop = ground - h * 0.28;
    p.setBrush(wall);
    p.drawRect(QRectF(shopLeft, shopTop, shopRight - shopLeft, ground - shopTop));
    QPainterPath teeth;
    const int n = 5;
    const qreal step = (shopRight - shopLeft) / n;
    // Each tooth rises straight up at its left edge and then slopes down to the next base point.
    // At 760x480 the shop runs from 60.8 to 471.2, each tooth is 82.08 wide and 43.2 high, and the
    // roof tops out at y = 187.2.
    teeth.moveTo(shopLeft, shopTop);
    for (int i = 0; i < n; ++i) {
        teeth.lineTo(shopLeft + i * step, shopTop - h * 0.09);
        teeth.lineTo(shopLeft + (i + 1) * step, shopTop);
    }
    teeth.closeSubpath();
    p.setBrush(roof);
    p.drawPath(teeth);
    p.setBrush(glass);
    for (int i = 0; i < n; ++i)
        p.drawRect(
            QRectF(shopLeft + i * step + step * 0.2, shopTop + h * 0.06, step * 0.6, h * 0.08));
    // Gate of the paint shop.
    p.setBrush(QColor(0x4a, 0x50, 0x58));
    // The gate spans 2.2 to 2.8 steps from the left, which centres it under the third tooth. It
    // has the same 0.12h height as the warehouse door.
    p.drawRect(QRectF(shopLeft + step * 2.2, ground - h * 0.12, step * 0.6, h * 0.12));
    // Warehouse with a gable roof.
    const qreal whLeft = w * 0.66, whRight = w * 0.94, whTop = ground - h * 0.2;
    p.setBrush(QColor(0xb8, 0xa8, 0x84));
    p.drawRect(QRectF(whLeft, whTop, whRight - whLeft, ground - whTop));
    QPainterPath gable;
    // The gable overhangs each wall by 1% of the width.
    gable.moveTo(whLeft - w * 0.01, whTop);
    gable.lineTo((whLeft + whRight) / 2, whTop - h * 0.1);
    gable.lineTo(whRight + w * 0.01, whTop);
    gable.closeSubpath();
    p.setBrush(roof);
    p.drawPath(gable);
    p.setBrush(QColor(0x6a, 0x60, 0x50));
    p.drawRect(QRectF(whLeft + (whRight - whLeft) * 0.3, ground - h * 0.12,
                      (whRight - whLeft) * 0.4, h * 0.12));
    // A gear over the gate: what the plant makes.
    p.setBrush(QColor(0xe0, 0xa0, 0x30));
    const QPointF c((whLeft + whRight) / 2, whTop + h * 0.035);
    const qreal r = h * 0.025;
    QPainterPath gear;
    gear.addEllipse(c, r, r);
    // The eight teeth are drawn at 45-degree steps in a system moved to the gear's centre and
    // rotated. Each tooth runs from 1.35r to 0.85r out, so it overlaps the rim by 0.15r. save and
    // restore keep the rotations from adding up, and they leave the path and hub that follow in
    // plain coordinates.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRect(QRectF(-r * 0.2, -r * 1.35, r * 0.4, r * 0.5));
        p.restore();
    }
    p.drawPath(gear);
    p.setBrush(QColor(0xb8, 0xa8, 0x84));
    // The hub is painted in the warehouse wall colour, so it reads as a hole through the gear.
    p.drawEllipse(c, r * 0.4, r * 0.4);
    return pixmap;
}
