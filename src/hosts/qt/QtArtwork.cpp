#include "hosts/qt/QtArtwork.h"

#include "res/ArtworkRenderer.h"

#include <QImage>

namespace vantrel {

using vantrel::ArtworkRenderer;

namespace {

QPixmap Render(ArtworkRenderer::Picture picture, int size)
{
    const vantrel::RgbaImage image = ArtworkRenderer::Render(picture, size);
    // A QImage on the bytes only borrows them: the copy outlives `image`.
    const QImage borrowed(image.bytes.data(), image.width, image.height,
                          image.width * vantrel::RgbaImage::kBytesPerPixel, QImage::Format_RGBA8888);
    return QPixmap::fromImage(borrowed.copy());
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : ArtworkRenderer::kProgramIconSides)
        icon.addPixmap(Render(ArtworkRenderer::Picture::ProgramIcon, size));
    return icon;
}

QPixmap ProgramIconPixmap(int size)
{
    return Render(ArtworkRenderer::Picture::ProgramIcon, size);
}

QIcon ToolBarIcon(int command)
{
    const auto picture = ArtworkRenderer::ToolBarPicture(command);
    if (!picture)
        return {};
    return QIcon(Render(*picture, ArtworkRenderer::kToolBarSide));
}

} // namespace vantrel
