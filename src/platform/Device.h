#pragma once
// Facts about the device and the app, and the few things the game asks of the device.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
    auto operator<=>(const DateTime&) const = default;
};

class Device {
  public:
    virtual ~Device() = default;
    virtual std::filesystem::path persistentDataPath() const = 0;
    virtual std::string appVersion() const = 0;
    virtual std::string packageIdentifier() const = 0;
    virtual Vec2 screenSize() const = 0;  // pixels
    virtual NetworkReachability internetReachability() const = 0;
    virtual void Vibrate() = 0;
    virtual void setNeverSleep(bool on) = 0;
    virtual void setTargetFrameRate(int fps) = 0;
    virtual int targetFrameRate() const = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual bool quitRequested() const = 0;
    virtual DateTime utcNow() const = 0;
    virtual DateTime localNow() const = 0;
    // Uniform in [min, max] (floats) — Unity's Random.Range.
    virtual float randomRange(float min, float max) = 0;
    virtual int randomRange(int minInclusive, int maxExclusive) = 0;
    virtual void showToast(const std::string& message) = 0;
    // A stable identifier of this installation (the analytics user id).
    virtual std::string deviceUniqueIdentifier() const { return {}; }
    // The package names of the apps installed, in the package manager's order.
    virtual std::vector<std::string> installedPackages() const { return {}; }
};

// A device whose every fact is a plain field: the desktop front end and tests fill it in.
class BasicDevice : public Device {
  public:
    std::filesystem::path dataPath;
    std::string version = QUILLORA_VERSION;
    std::string packageId = QUILLORA_PACKAGE_ID;
    Vec2 screen{1080, 1920};
    NetworkReachability network = NetworkReachability::ViaLocalAreaNetwork;
    int vibrations = 0;
    bool neverSleep = false;
    int frameRate = -1;
    std::vector<std::string> openedUrls;
    bool quit = false;
    std::vector<std::string> toasts;
    // Fixed clock for tests when set; otherwise the system clock.
    std::function<DateTime()> utcClock, localClock;
    std::function<void(const std::string&)> onUrl, onToast, onVibrate;
    std::mt19937 rng{12345};
    std::string uniqueIdentifier;
    // The installed apps: asked of listPackages when set (the desktop's link handlers), else
    // this list.
    std::vector<std::string> packages;
    std::function<std::vector<std::string>()> listPackages;

    std::filesystem::path persistentDataPath() const override { return dataPath; }
    std::string appVersion() const override { return version; }
    std::string packageIdentifier() const override { return packageId; }
    Vec2 screenSize() const override { return screen; }
    NetworkReachability internetReachability() const override { return network; }
    void Vibrate() override;
    void setNeverSleep(bool on) override { neverSleep = on; }
    void setTargetFrameRate(int fps) override { frameRate = fps; }
    int targetFrameRate() const override { return frameRate; }
    void OpenURL(const std::string& url) override;
    void Quit() override { quit = true; }
    bool quitRequested() const override { return quit; }
    DateTime utcNow() const override;
    DateTime localNow() const override;
    float randomRange(float min, float max) override;
    int randomRange(int minInclusive, int maxExclusive) override;
    void showToast(const std::string& message) override;
    std::string deviceUniqueIdentifier() const override { return uniqueIdentifier; }
    std::vector<std::string> installedPackages() const override {
        return listPackages ? listPackages() : packages;
    }
};

// XDG data folder for the game ($XDG_DATA_HOME/quillora or ~/.local/share/quillora).
std::filesystem::path defaultDataFolder();

}  // namespace platform
