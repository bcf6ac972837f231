#pragma once
// The sky view: the sky picture (bitmap 160) with one disc per satellite of
// the main window's table, labelled with its number (or, with every system's
// talkers, its system's letter and number), fix green when the satellite is
// used in the fix and blue otherwise. North is up and east to
// the right; the distance from the centre follows the cosine of the
// elevation. The view owns no satellite data: at every paint it asks its
// channel source for the table.
#include "controls/Point.h"
#include "controls/SatChannel.h"
#include "framework/WinTypes.h"

#include <functional>
#include <mutex>
#include <string>

class CDialog;
namespace vantrel {
class ICanvas;
}

class CMapStatic {
public:
    static constexpr COLORREF kUsedColour = RGB(0, 220, 0);
    static constexpr COLORREF kUnusedColour = RGB(0, 0, 255);

    CMapStatic() = default;
    CMapStatic(const CMapStatic&) = delete;
    CMapStatic& operator=(const CMapStatic&) = delete;

    bool IsAttached() const;
    // Binds the object to its control and makes it the control's painter.
    // The object must live as long as the dialog's controls (it is a member
    // of the window that owns them).
    void Attach(CDialog* dialog, int id);

    // How the paint gets the satellite table: a function that returns a copy
    // taken under its owner's lock, so that a paint never sees a text half
    // rewritten by the reading loop. Without a source the view shows the
    // picture alone.
    void SetChannelSource(std::function<vantrel::SkyMarks()> source);

    // The client point of a satellite at `elevation` and `azimuth` (degrees)
    // in a client area of the given size.
    static vantrel::Point SkyToClient(int elevation, int azimuth, int clientWidth, int clientHeight);
    // One satellite mark: a disc 24 pixels across in `colour` with a black
    // outline, and the number in white on it.
    static void DrawSatellite(int number, int elevation, int azimuth, vantrel::ICanvas& dc, COLORREF colour,
                              int clientWidth, int clientHeight);
    // The same mark with a label such as "G05".
    static void DrawSatellite(const std::string& label, int elevation, int azimuth, vantrel::ICanvas& dc, COLORREF colour,
                              int clientWidth, int clientHeight);

    // The picture at (0, 0), then the marks of the source's satellites in
    // order, so that a later one covers an earlier one at the same place.
    void Paint(vantrel::ICanvas& dc, int width, int height) const;

    // The refresh message (WM_USER+1): asks the host to repaint the control
    // and returns 1. The paint itself comes later, on the UI thread, so a
    // burst of requests costs one paint. Any thread.
    int OnRefresh();

private:
    std::function<vantrel::SkyMarks()> Source() const;

    // Guards the binding and the source: the reading loop refreshes from
    // its own thread.
    mutable std::mutex m_mutex;
    CDialog* m_dialog = nullptr;
    int m_id = -1;
    std::function<vantrel::SkyMarks()> m_source;
};
