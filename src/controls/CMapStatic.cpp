#include "controls/CMapStatic.h"

#include "framework/CDialog.h"
#include "framework/ICanvas.h"
#include "res/resource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using vantrel::ICanvas;
using vantrel::Point;
using vantrel::SatChannel;
using vantrel::SkyMarks;

namespace {

// The value of pi the positions are defined with; a finer one would move
// some marks by a pixel.
constexpr double kPi = 3.1415926;
// The picture area is the client square shrunk by this much on every side.
constexpr int kInset = 32;
constexpr int kDiscHalf = 12;
constexpr COLORREF kOutline = RGB(0, 0, 0);
constexpr COLORREF kLabelColour = RGB(255, 255, 255);

double Radians(int degrees)
{
    return degrees * kPi / 180;
}

// Reads a table text as atoi does (leading blanks, a sign, digits; 0 when
// there are none), clamped to int where atoi's result would be undefined.
int TextToInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

} // namespace

bool CMapStatic::IsAttached() const
{
    std::lock_guard lock(m_mutex);
    return m_dialog != nullptr;
}

void CMapStatic::Attach(CDialog* dialog, int id)
{
    {
        std::lock_guard lock(m_mutex);
        m_dialog = dialog;
        m_id = id;
    }
    if (dialog)
        dialog->SetItemPainter(id, [this](ICanvas& canvas, int width, int height) { Paint(canvas, width, height); });
}

void CMapStatic::SetChannelSource(std::function<SkyMarks()> source)
{
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

std::function<SkyMarks()> CMapStatic::Source() const
{
    std::lock_guard lock(m_mutex);
    return m_source;
}

Point CMapStatic::SkyToClient(int elevation, int azimuth, int clientWidth, int clientHeight)
{
    // The square at the top-left of the client area, shrunk on every side.
    const int side = std::min(clientWidth, clientHeight);
    const int left = kInset;
    const int top = kInset;
    const int right = side - kInset;
    const int bottom = side - kInset;
    const double radius = (right - left) / 2.0;

    const double d = std::cos(Radians(elevation)) * radius;
    const int dy = static_cast<int>(std::cos(Radians(azimuth)) * d);
    const int dx = static_cast<int>(std::sin(Radians(azimuth)) * d);
    return {(left + right) / 2 + dx, (top + bottom) / 2 - dy};
}

void CMapStatic::DrawSatellite(int number, int elevation, int azimuth, ICanvas& dc, COLORREF colour,
                               int clientWidth, int clientHeight)
{
    DrawSatellite(std::to_string(number), elevation, azimuth, dc, colour, clientWidth, clientHeight);
}

void CMapStatic::DrawSatellite(const std::string& label, int elevation, int azimuth, ICanvas& dc, COLORREF colour,
                               int clientWidth, int clientHeight)
{
    const Point p = SkyToClient(elevation, azimuth, clientWidth, clientHeight);
    dc.Ellipse(p.x - kDiscHalf, p.y - kDiscHalf, p.x + kDiscHalf, p.y + kDiscHalf, colour, kOutline);
    // One character is centred by a smaller shift than two, three by more.
    const int shift = label.size() < 2 ? 4 : 3 * static_cast<int>(std::min<std::size_t>(label.size(), 4));
    dc.TextOut(p.x - shift, p.y - 7, label, kLabelColour);
}

void CMapStatic::Paint(ICanvas& dc, int width, int height) const
{
    dc.DrawBitmap(IDB_SKY, 0, 0);
    const std::function<SkyMarks()> source = Source();
    if (!source)
        return;
    for (const SatChannel& channel : source()) {
        const int number = TextToInt(channel.prn);
        if (number == 0)
            continue;
        const COLORREF colour = TextToInt(channel.used) == 1 ? kUsedColour : kUnusedColour;
        const std::string label = channel.label.empty() ? std::to_string(number) : channel.label;
        DrawSatellite(label, TextToInt(channel.elevation), TextToInt(channel.azimuth), dc, colour, width, height);
    }
}

int CMapStatic::OnRefresh()
{
    CDialog* dialog = nullptr;
    int id = -1;
    {
        std::lock_guard lock(m_mutex);
        dialog = m_dialog;
        id = m_id;
    }
    if (dialog)
        dialog->RedrawItem(id);
    return 1;
}
