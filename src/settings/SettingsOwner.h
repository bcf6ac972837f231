#pragma once
// What the settings dialog needs of the window that owns it, so that the
// settings layer never includes the window.
#include <string>

namespace vantrel {

class SettingsOwner {
public:
    // Offers the HOT start type or takes it away, as the chosen model wants.
    virtual void OfferHotStart(bool offered) = 0;
    // Ends a run in progress before the ports or the model change under it.
    virtual void StopRunForNewSettings() = 0;
    // The record holds the settings accepted by OK: Run and Send may use
    // them, and they are saved.
    virtual void SettingsAccepted() = 0;
    // The port name stored for `port` ("GPS COM", "Main COM", "PAIR COM")
    // is not in the list the dialog offers now, so none is selected.
    virtual void StoredPortMissing(const std::string& port, const std::string& name) = 0;

protected:
    ~SettingsOwner() = default;
};

} // namespace vantrel
