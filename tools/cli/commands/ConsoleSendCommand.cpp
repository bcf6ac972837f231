#include "ConsoleSendCommand.h"

#include "StationSession.h"
#include "TerminalText.h"
#include "WorkDirLock.h"
#include "WorkingDirectory.h"
#include "platform/Utf8Path.h"

#include <filesystem>
#include <iostream>

namespace vantrel {

ConsoleSendCommand::ConsoleSendCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("send", "send an AT command or an NMEA sentence, as Send does");
    m_station.AddTo(*command);
    command->add_option("COMMAND", m_command, "the command, e.g. AT+CGPSSTATUS? or $PSRF101,...")->required();
    command->callback([this] { Run(); });
}

void ConsoleSendCommand::Run() const
{
    m_station.Check("send");
    std::filesystem::create_directories(Utf8Path(m_station.WorkDir()));
    const WorkingDirectory inside(Utf8Path(m_station.WorkDir()));
    const WorkDirLock held("send", 1);
    vantrel::ConsoleReply reply;
    {
        StationSession session(std::cout, m_station.Settings());
        reply = session.Station().Send(m_command);
    }
    std::cout << TerminalText::Escape(reply.text) << '\n';
    if (reply.kind != vantrel::ConsoleReply::Kind::Pass)
        throw CLI::RuntimeError(1);
}

} // namespace vantrel
