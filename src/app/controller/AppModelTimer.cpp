// Starting and stopping the shared focus timer.
#include "app/controller/AppModel.h"

#include <limits>

namespace pomelet {

void AppModel::startTimer(std::int64_t minutes)
{
    // Only the menu's presets come here; a duration that cannot be written is refused.
    constexpr std::int64_t maxMinutes = std::numeric_limits<std::int32_t>::max() / 60;
    if (!m_session || minutes <= 0 || minutes > maxMinutes)
        return;
    FocusTimer timer = m_timer;
    timer.startLocally(minutes * 60, m_session->memberID, m_env.clock->now());
    const TimerState state = *timer.state;
    setTimer(std::move(timer));
    send(WireMessage::Timer{TimerAction::Start, state.endsAt, state.duration});
    m_presenceMonitor->evaluate();
    updateHearts();
}

void AppModel::stopTimer()
{
    // Without a session there is no room to tell; a mark would reach the next room instead.
    if (m_session)
        send(WireMessage::Timer{TimerAction::Stop, std::nullopt, std::nullopt});
    setTimer(FocusTimer{});
    m_presenceMonitor->evaluate();
    updateHearts();
}

} // namespace pomelet
