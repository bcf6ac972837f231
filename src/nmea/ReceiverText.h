#pragma once
// The texts the station shows of the receiver's state, in the station's own
// formats: the window's boxes and labels are written with these.
#include "nmea/ReceiverState.h"

#include <optional>
#include <string>

namespace vantrel {

namespace ReceiverText {

// "hh:mm:ss" from the GGA time as received; a short or empty time gives
// shorter parts ("::" for none).
std::string Utc(const ReceiverState& state);
// The same time with the hour advanced by 8, the hour without a leading zero.
std::string Local(const ReceiverState& state);
// The hemisphere letter, two spaces, the angle as received: "N  3150.7192".
std::string Latitude(const ReceiverState& state);
std::string Longitude(const ReceiverState& state);
// The altitude and its unit letter as received: "54.1M".
std::string Altitude(const ReceiverState& state);
// The speed over ground in km/h: "1.8520Km".
std::string Speed(const ReceiverState& state);

// The average C/N0 of the channels that carry one above 0, in single
// precision as the power bar takes it; none without such a channel.
std::optional<float> PowerAverage(const ReceiverChannels& channels);
// The verdict on an average C/N0: "Power Normal!  42.0dBHz" and its kin.
std::string PowerVerdict(float average);

} // namespace ReceiverText

} // namespace vantrel
