#pragma once
// The crash dialog's button images, "fxi" + image name, blended onto the button face.
// Interface thread only.
#include <QColor>
#include <QImage>
#include <string_view>

// The image named "fxi" + name on the face colour; a null image when there is none.
QImage FaceImage(std::string_view name, QColor face);
