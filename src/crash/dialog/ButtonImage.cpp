/*
 * Loads a button bitmap from the Qt resources, blends it onto the face colour and builds a 16×16
 * QImage. A missing or malformed file gives a null image.
 */
#include "crash/dialog/ButtonImage.h"

#include <QFile>

#include "crash/dialog/DialogRules.h"

QImage FaceImage(std::string_view name, QColor face) {
  // Resource names are upper case, as the bitmaps have always been called.
  QFile file(":/fxi/FXI" + QString::fromLatin1(name.data(), qsizetype(name.size())).toUpper() +
             ".bmp");
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  const auto pixels = BlendButtonImage(bytes.toStdString(), face.rgb() & 0xffffff);
  if (!pixels) return {};
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, 0xff000000u | (*pixels)[y * 16 + x]);
  return image;
}
