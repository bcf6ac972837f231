// The NMEA receiver view: the sentence handlers that paint what the
// station's receiver decoded (time, position, fix, the satellite columns,
// the power verdict and the sky view).
//
// Everything here runs on the worker thread of a run. Controls change through
// the dialog's locked state; the satellite table is written under its own lock
// (the sky view paints from a copy).
#include "mainwnd/CVantrelDlg.h"

#include "nmea/Constellation.h"
#include "nmea/ReceiverText.h"
#include "nmea/UsedSignal.h"
#include "res/resource.h"

#include <climits>
#include <cmath>
#include <cstdio>

using vantrel::Constellation;
using vantrel::NmeaFields;
using vantrel::NmeaInt;
using vantrel::ReceiverChannel;
using vantrel::ReceiverState;
using vantrel::SatChannel;
using vantrel::SkyMarks;
using vantrel::SkySatellite;
using vantrel::UsedSignal;
namespace ReceiverText = vantrel::ReceiverText;
namespace ReceiverUpdate = vantrel::ReceiverUpdate;

namespace {

constexpr COLORREF kPanelGrey = RGB(236, 233, 216);
constexpr COLORREF kFixGreen = RGB(0, 220, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A number truncated toward zero, held to the range of long long (NaN as 0),
// so that no reading of a field can make the conversion undefined.
long long Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return LLONG_MAX;
    if (value <= -9.2e18)
        return LLONG_MIN;
    return static_cast<long long>(value);
}

int ClampToInt(long long value)
{
    return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

} // namespace

NmeaFields CVantrelDlg::SplitNmeaFields(std::string_view sentence)
{
    return vantrel::SplitNmeaFields(sentence);
}

void CVantrelDlg::OnReceiver(const ReceiverState& state, unsigned updated)
{
    OnPglorFix(state, updated);
    OnGga(state, updated);
    OnRmc(state, updated);
    OnGsa(state, updated);
    OnGsv(state, updated);
}

// The chip's own fix report: FIXED.
void CVantrelDlg::OnPglorFix(const ReceiverState& /*state*/, unsigned updated)
{
    if (!(updated & ReceiverUpdate::ChipFix))
        return;
    m_fixState.SetWindowText("FIXED");
    m_fixState.SetBackColor(kFixGreen);
}

// The time and position boxes and the fix label.
void CVantrelDlg::OnGga(const ReceiverState& state, unsigned updated)
{
    if (!(updated & ReceiverUpdate::Gga))
        return;
    SetDlgItemText(IDC_UTCTIME, ReceiverText::Utc(state));
    SetDlgItemText(IDC_BJTIME, ReceiverText::Local(state));
    SetDlgItemText(IDC_LATITUDE, ReceiverText::Latitude(state));
    SetDlgItemText(IDC_LONGITUDE, ReceiverText::Longitude(state));
    SetDlgItemText(IDC_ALTITUDE, ReceiverText::Altitude(state));

    if (state.fixReported) {
        m_fixState.SetWindowText("FIXED");
        m_fixState.SetBackColor(kFixGreen);
    } else {
        m_fixState.SetWindowText("NO FIX");
        m_fixState.SetBackColor(kPanelGrey);
    }
}

// The speed box.
void CVantrelDlg::OnRmc(const ReceiverState& state, unsigned updated)
{
    if (updated & ReceiverUpdate::Rmc)
        SetDlgItemText(IDC_SPEED, ReceiverText::Speed(state));
}

// The colours of the used channels.
void CVantrelDlg::OnGsa(const ReceiverState& state, unsigned updated)
{
    if (!(updated & ReceiverUpdate::Gsa))
        return;
    for (int i = 0; i < kChannelCount; ++i) {
        const std::string& used = state.channels[static_cast<std::size_t>(i)].used;
        {
            std::lock_guard lock(m_satMutex);
            m_satChannels[i].used = used;
        }
        const COLORREF colour = used.empty() ? kBlue : kFixGreen;
        m_svText[i].SetTextColor(colour);
        m_svText[i].SetBackColor(kPanelGrey);
        m_cnoText[i].SetTextColor(colour);
        m_cnoText[i].SetBackColor(kPanelGrey);
        SetBarColor(IDC_SIGNAL_FIRST + i, colour);
    }
    MarkSky(state);
}

// Every system's talkers: the sky view marks every satellite in view.
void CVantrelDlg::MarkSky(const ReceiverState& state)
{
    if (!m_station.AllTalkers())
        return;
    SkyMarks marks;
    for (const SkySatellite& satellite : state.sky)
        marks.push_back(SatChannel{std::to_string(satellite.id.number), satellite.elevation, satellite.azimuth,
                                   satellite.snr, satellite.used ? "1" : "", Constellation::Label(satellite.id)});
    std::lock_guard lock(m_satMutex);
    m_skyMarks = std::move(marks);
}

// The satellite columns, the sky view once per complete cycle and the power
// verdict; or, while there is no position, the blanked display.
void CVantrelDlg::OnGsv(const ReceiverState& state, unsigned updated)
{
    if (updated & ReceiverUpdate::Cleared)
        PaintSatellitesCleared();
    if (!(updated & ReceiverUpdate::Gsv))
        return;
    {
        std::lock_guard lock(m_satMutex);
        for (int i = 0; i < kChannelCount; ++i) {
            const ReceiverChannel& from = state.channels[static_cast<std::size_t>(i)];
            m_satChannels[i] = SatChannel{from.prn, from.elevation, from.azimuth, from.snr, from.used, {}};
        }
    }
    for (int i = 0; i < kChannelCount; ++i) {
        const ReceiverChannel& channel = state.channels[static_cast<std::size_t>(i)];
        // The label of the last channel in view stands out.
        m_channelLabel[i].SetBackColor(i + 1 == state.satsInView ? kBlue : kPanelGrey);
        m_svText[i].SetWindowText(channel.prn);
        m_cnoText[i].SetWindowText(channel.snr);
        SetPos(IDC_SIGNAL_FIRST + i, NmeaInt(channel.snr));
    }
    MarkSky(state);
    if (updated & ReceiverUpdate::CycleComplete)
        m_skyView.OnRefresh();
    UpdatePowerVerdict(state);
}

void CVantrelDlg::PaintSatellitesCleared()
{
    static constexpr std::string SatChannel::*kTexts[] = {
        &SatChannel::prn, &SatChannel::elevation, &SatChannel::azimuth, &SatChannel::snr, &SatChannel::used};
    for (int i = 0; i < kChannelCount; ++i) {
        m_svText[i].SetWindowText("");
        m_svText[i].SetTextColor(kBlack);
        m_svText[i].SetBackColor(kPanelGrey);
        m_cnoText[i].SetWindowText("");
        m_cnoText[i].SetTextColor(kBlack);
        m_channelLabel[i].SetBackColor(kPanelGrey);
        SetPos(IDC_SIGNAL_FIRST + i, 0);
        for (const auto text : kTexts) {
            {
                std::lock_guard lock(m_satMutex);
                (m_satChannels[i].*text).clear();
                m_skyMarks.clear();
            }
            m_skyView.OnRefresh();
        }
    }
    SetPos(IDC_AVGPOWER_BAR, 0);
    m_fixState.SetBackColor(kPanelGrey);
}

void CVantrelDlg::UpdatePowerVerdict(const ReceiverState& state)
{
    // The channels' C/N0 texts are what the columns show; with every
    // system's talkers, the used satellites of every system count.
    std::optional<float> average = ReceiverText::PowerAverage(state.channels);
    if (m_station.AllTalkers()) {
        const std::optional<double> used = UsedSignal::Of(state.sky).averageCn0;
        average = used ? std::optional<float>(static_cast<float>(*used)) : std::nullopt;
    }
    if (!average) {
        SetDlgItemText(IDC_AVGPOWER_TEXT, "No signal");
        return;
    }
    // A stronger signal gives a darker green.
    SetPos(IDC_AVGPOWER_BAR, ClampToInt(Truncate(*average)));
    const int green = static_cast<int>(Truncate(255 - static_cast<double>(*average)) & 0xFF);
    SetBarColor(IDC_AVGPOWER_BAR, RGB(0, green, 0));
    SetDlgItemText(IDC_AVGPOWER_TEXT, ReceiverText::PowerVerdict(*average));
}
