/*
 * Builds the two ready-made sets of capture operations: one that passes calls on to a
 * CaptureEngine and one that answers with empty values. Both replace every default member, since a
 * member left out would still report itself as unimplemented when called.
 */
#include "CaptureKit/CaptureClient.hpp"

#include "CaptureKit/CaptureEngine.hpp"

namespace orvane {

// Each forwarding closure holds its own shared pointer, so the engine lives as long as any copy of
// the client, or of one of these functions, does.
CaptureClient CaptureClient::live(std::shared_ptr<CaptureEngine> engine)
{
    CaptureClient client;
    client.authorizationStatus = [engine] { return engine->authorization(); };
    client.requestAuthorization = [engine] { return engine->requestAuthorization(); };
    client.supportedLocales = [engine] { return engine->supportedLocales(); };
    client.availableInputDevices = [engine] { return engine->inputDevices(); };
    // The only recogniser here ships its model with the system: there is nothing to download.
    client.prepareAssets = [](const std::optional<std::string>&) {};
    client.start = [engine](const std::optional<std::string>& locale, const std::optional<std::string>& deviceUID,
                            const std::vector<std::string>& contextualStrings, SpeechDomain domain,
                            CaptureOwner owner) {
        // The argument order changes here: the client takes domain before owner, the engine owner
        // before domain.
        return engine->start(locale, deviceUID, contextualStrings, owner, domain);
    };
    client.setProCapture = [engine](bool enabled) { engine->setProCapture(enabled); };
    client.proSamples = [engine] { return engine->takeProSamples(); };
    client.inputLevel = [engine] { return engine->takeInputLevel(); };
    client.stop = [engine](CaptureOwner owner) { engine->stop(owner); };
    return client;
}

// The default CaptureAuthorization is undetermined for both parts, so allGranted() is false, in
// line with requestAuthorization answering false.
CaptureClient CaptureClient::inert()
{
    CaptureClient client;
    client.authorizationStatus = [] { return CaptureAuthorization{}; };
    client.requestAuthorization = [] { return false; };
    client.supportedLocales = [] { return std::vector<CaptureLocale>{}; };
    client.availableInputDevices = [] { return std::vector<AudioInputDevice>{}; };
    client.prepareAssets = [](const std::optional<std::string>&) {};
    client.start = [](const std::optional<std::string>&, const std::optional<std::string>&,
                      const std::vector<std::string>&, SpeechDomain, CaptureOwner) { return Stream{}; };
    client.setProCapture = [](bool) {};
    client.proSamples = [] { return std::vector<float>{}; };
    client.inputLevel = [] { return 0.0f; };
    client.stop = [](CaptureOwner) {};
    return client;
}

} // namespace orvane
