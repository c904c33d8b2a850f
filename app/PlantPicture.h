#pragma once

#include <QPixmap>

// The picture of the main window: the plant's workshops, drawn rather than shipped as a file.
QPixmap plantPicture(const QSize& size);
