// The NMEA receiver view: the intake of what the GPS port delivers, the
// sentence handlers that turn it into time, position, fix, the satellite
// columns, the power verdict and the sky view, and the framing of sentences
// that the station sends.
//
// Everything here runs on the worker thread of a run. Controls change through
// the dialog's locked state; the satellite table is written under its own lock
// (the sky view paints from a copy); the fix flags are atomics.
#include "mainwnd/CVantrelDlg.h"

#include "mainwnd/LogWriteError.h"
#include "nmea/NmeaChecksum.h"
#include "res/resource.h"
#include "settings/SET.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr COLORREF kPanelGrey = RGB(236, 233, 216);
constexpr COLORREF kFixGreen = RGB(0, 220, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

constexpr int kModelRx30 = 3;

// Characters [pos, pos + count) of a text, fewer or none where it is shorter.
std::string Part(const std::string& text, std::size_t pos, std::size_t count)
{
    return pos < text.size() ? text.substr(pos, count) : std::string();
}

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

void CVantrelDlg::ReadNmea()
{
    TakeNmeaRead(m_ports[0].ReadText());
}

void CVantrelDlg::StartNmeaIntake()
{
    m_nmeaFramer.Clear();
}

void CVantrelDlg::TakeNmeaRead(const std::string& strRead)
{
    if (m_logOpen && !strRead.empty()) {
        // Every byte read, NULs and all, reaches the file before the read is
        // shown or handled; a full disk ends the run rather than losing the
        // log without a word.
        const bool written = std::fwrite(strRead.data(), 1, strRead.size(), m_logFile) == strRead.size() &&
                             std::fflush(m_logFile) == 0;
        if (!written)
            throw LogWriteError(errno != 0 ? errno : EIO);
    }
    if (m_showRaw && !strRead.empty())
        AppendRaw(strRead);
    for (const std::string& piece : m_nmeaFramer.Cut(strRead)) {
        DispatchNmeaPiece(piece);
        if (m_pieceHandled)
            m_pieceHandled();
    }
}

void CVantrelDlg::DispatchNmeaPiece(const std::string& piece)
{
    struct Sentence {
        // Found anywhere in the piece; talkers other than GP are not shown.
        std::string_view name;
        void (CVantrelDlg::*handle)(const std::string& piece);
        // What every other piece does, the empty one that ends a read included.
        void (CVantrelDlg::*otherwise)();
    };
    // Every piece passes every row, in this order.
    static constexpr Sentence kSentences[] = {
        // The chip's own fix report; any later piece ends it.
        {"PGLOR,FIX", &CVantrelDlg::OnPglorFix, &CVantrelDlg::ClearChipFix},
        // Time, position, altitude and the fix flag.
        {"GPGGA", &CVantrelDlg::OnGga, nullptr},
        // Speed over ground.
        {"GPRMC", &CVantrelDlg::OnRmc, nullptr},
        // Satellites used in the fix.
        {"GPGSA", &CVantrelDlg::OnGsa, nullptr},
        // Satellites in view; while there is no position, other pieces blank them.
        {"GPGSV", &CVantrelDlg::OnGsv, &CVantrelDlg::ResetUnlessPositioned},
    };
    for (const Sentence& sentence : kSentences) {
        if (piece.find(sentence.name) != std::string::npos)
            (this->*sentence.handle)(piece);
        else if (sentence.otherwise)
            (this->*sentence.otherwise)();
    }
}

NmeaFields CVantrelDlg::SplitNmeaFields(std::string_view sentence)
{
    return ::SplitNmeaFields(sentence);
}

std::string CVantrelDlg::AddNmeaChecksum(const std::string& text)
{
    // Seeded with '$', which a leading '$' cancels: the NMEA checksum of the
    // characters after it.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", NmeaChecksum(text) ^ static_cast<unsigned char>('$'));
    return text + "*" + hex + "\r\n";
}

// $PGLOR,FIX,12.5*3A
// The chip's own fix report. 1 FIX; 2 the chip's time to first fix in seconds.
void CVantrelDlg::OnPglorFix(const std::string& piece)
{
    const NmeaFields fields = SplitNmeaFields(piece);
    m_fixState.SetWindowText("FIXED");
    m_fixState.SetBackColor(kFixGreen);
    // The time is in place before the flags that the TTFF tick reads.
    m_chipTtff = static_cast<float>(NmeaDouble(fields[2]));
    m_fixed = true;
    m_chipFix = true;
}

void CVantrelDlg::ClearChipFix()
{
    m_chipFix = false;
}

// $GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*5C
// 1 UTC time hhmmss.ss; 2-3 latitude ddmm.mmmm and N/S; 4-5 longitude
// dddmm.mmmm and E/W; 6 quality (0 none, 1 GPS, 2 DGPS, 6 dead reckoning...);
// 7 satellites used; 8 HDOP; 9-10 altitude above mean sea level and its unit;
// 11-12 geoid separation and unit; 13-14 DGPS age and station.
void CVantrelDlg::OnGga(const std::string& piece)
{
    const NmeaFields fields = SplitNmeaFields(piece);
    m_noPosition = NmeaInt(fields[1]) == 0 && NmeaInt(fields[2]) == 0 && NmeaInt(fields[4]) == 0;

    const std::string& time = fields[1];
    const std::string hour = Part(time, 0, 2);
    std::string minuteSecond = ":";
    minuteSecond += Part(time, 2, 2);
    minuteSecond += ':';
    minuteSecond += Part(time, 4, 2);
    SetDlgItemText(IDC_UTCTIME, hour + minuteSecond);
    SetDlgItemText(IDC_BJTIME, std::to_string(NmeaInt(hour) + 8) + minuteSecond);

    // Shown as received: degrees and minutes, hemisphere letter first.
    SetDlgItemText(IDC_LATITUDE, fields[3] + "  " + fields[2]);
    SetDlgItemText(IDC_LONGITUDE, fields[5] + "  " + fields[4]);
    SetDlgItemText(IDC_ALTITUDE, fields[9] + fields[10]);

    m_fixQuality = NmeaInt(fields[6]);
    if (m_fixQuality == 1 || m_fixQuality == 2) {
        NoteFirstFix(fields);
        m_fixState.SetWindowText("FIXED");
        m_fixState.SetBackColor(kFixGreen);
        // The RX30's fix counts only when its chip reports it (PGLOR,FIX).
        if (!(m_set && m_set->m_nModel == kModelRx30))
            m_fixed = true;
    } else {
        ForgetFirstFix();
        m_fixState.SetWindowText("NO FIX");
        m_fixState.SetBackColor(kPanelGrey);
        m_fixed = false;
    }
}

// $GPRMC,171002.972,A,5200.8519,N,00421.7812,E,000.0,000.0,120610,,,A*6A
// 1 UTC time; 2 status A valid, V void; 3-6 position; 7 speed over ground in
// knots; 8 course; 9 date ddmmyy; 10-11 magnetic variation; 12 mode.
void CVantrelDlg::OnRmc(const std::string& piece)
{
    constexpr double kKmPerNauticalMile = 1.852;
    const NmeaFields fields = SplitNmeaFields(piece);
    SetDlgItemText(IDC_SPEED, FormatNumber("%.4fKm", NmeaDouble(fields[7]) * kKmPerNauticalMile));
}

// $GPGSA,A,3,14,30,09,29,02,27,04,31,,,,,2.3,1.0,2.0*35
// 1 mode A/M; 2 fix 1 none, 2 2D, 3 3D; 3-14 ids of the satellites used in
// the fix, in no particular order; 15-17 PDOP, HDOP, VDOP.
void CVantrelDlg::OnGsa(const std::string& piece)
{
    const NmeaFields fields = SplitNmeaFields(piece);
    for (std::size_t k = 0; k < m_gsaIds.size(); ++k)
        m_gsaIds[k] = NmeaInt(fields[3 + k]);
    // A channel counts as used when it shows one of the listed satellites,
    // wherever GSA lists it.
    for (int i = 0; i < kChannelCount; ++i) {
        bool used = false;
        {
            std::lock_guard lock(m_satMutex);
            SatChannel& channel = m_satChannels[i];
            channel.used = UsedMark(channel.prn);
            used = !channel.used.empty();
        }
        const COLORREF colour = used ? kFixGreen : kBlue;
        m_svText[i].SetTextColor(colour);
        m_svText[i].SetBackColor(kPanelGrey);
        m_cnoText[i].SetTextColor(colour);
        m_cnoText[i].SetBackColor(kPanelGrey);
        SetBarColor(IDC_SIGNAL_FIRST + i, colour);
    }
}

std::string CVantrelDlg::UsedMark(const std::string& prn) const
{
    const int id = NmeaInt(prn);
    if (id == 0)
        return {};
    for (const int listed : m_gsaIds) {
        if (listed == id)
            return "1";
    }
    return {};
}

// $GPGSV,3,1,11,12,73,067,,30,67,271,39,14,44,267,,09,28,136,*70
// 1 messages in this cycle; 2 this message's number; 3 satellites in view;
// then up to four satellites: id, elevation and azimuth in degrees, C/N0 in
// dB-Hz (empty while the satellite is not tracked). Message m fills channels
// 4(m-1) to 4(m-1)+3; a fourth message finds no channels.
void CVantrelDlg::OnGsv(const std::string& piece)
{
    const NmeaFields fields = SplitNmeaFields(piece);
    const int total = NmeaInt(fields[1]);
    const int number = NmeaInt(fields[2]);
    const int inView = NmeaInt(fields[3]);
    m_satsInView = inView;

    if (number >= 1 && number <= 3) {
        std::lock_guard lock(m_satMutex);
        for (std::size_t k = 0; k < 4; ++k) {
            SatChannel& channel = m_satChannels[4 * static_cast<std::size_t>(number - 1) + k];
            channel.prn = fields[4 + 4 * k];
            channel.elevation = fields[5 + 4 * k];
            channel.azimuth = fields[6 + 4 * k];
            channel.snr = fields[7 + 4 * k];
            channel.used = UsedMark(channel.prn);
        }
        m_gsvSeen[static_cast<std::size_t>(number - 1)] = true;
    }

    const SatTable table = SatelliteTable();
    for (int i = 0; i < kChannelCount; ++i) {
        // The label of the last channel in view stands out.
        m_channelLabel[i].SetBackColor(i + 1 == inView ? kBlue : kPanelGrey);
        m_svText[i].SetWindowText(table[i].prn);
        m_cnoText[i].SetWindowText(table[i].snr);
        SetPos(IDC_SIGNAL_FIRST + i, NmeaInt(table[i].snr));
    }

    // The sky view repaints once per complete cycle, on the message that
    // completes it: up to three messages, the one that sets the last of
    // their flags; beyond three, whose messages find no channels, the
    // cycle's last message once the first three are in.
    const int stored = std::clamp(total, 0, 3);
    auto& seen = m_gsvSeen;
    const bool complete = stored > 0 && std::all_of(seen.begin(), seen.begin() + stored, [](bool s) { return s; }) &&
                          (total <= 3 || number == total);
    if (complete) {
        m_skyView.OnRefresh();
        std::fill(seen.begin(), seen.begin() + stored, false);
    }

    UpdatePowerVerdict();
    NoteFixSignal(number, total);
}

void CVantrelDlg::ResetUnlessPositioned()
{
    if (m_noPosition)
        ResetSatelliteDisplay();
}

void CVantrelDlg::ResetSatelliteDisplay()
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
            }
            m_skyView.OnRefresh();
        }
    }
    m_satsInView = 0;
    SetPos(IDC_AVGPOWER_BAR, 0);
    m_fixState.SetBackColor(kPanelGrey);
    m_fixed = false;
}

void CVantrelDlg::UpdatePowerVerdict()
{
    // The average of what the columns show, not of the table.
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < kChannelCount; ++i) {
        const double cno = NmeaDouble(GetDlgItemText(IDC_CNO_FIRST + i));
        if (cno > 0) {
            sum = static_cast<float>(sum + cno);
            ++count;
        }
    }
    if (sum == 0 || count == 0) {
        SetDlgItemText(IDC_AVGPOWER_TEXT, "No signal");
        return;
    }
    const float average = sum / static_cast<float>(count);

    // A stronger signal gives a darker green.
    SetPos(IDC_AVGPOWER_BAR, ClampToInt(Truncate(average)));
    const int green = static_cast<int>(Truncate(255 - static_cast<double>(average)) & 0xFF);
    SetBarColor(IDC_AVGPOWER_BAR, RGB(0, green, 0));

    const char* verdict = "Power High!  %.1fdBHz";
    if (average < 18)
        verdict = "Power very Low!  %.1fdBHz";
    else if (average < 34)
        verdict = "Power Low!  %.1fdBHz";
    else if (average < 44)
        verdict = "Power Normal!  %.1fdBHz";
    SetDlgItemText(IDC_AVGPOWER_TEXT, FormatNumber(verdict, average));
}
