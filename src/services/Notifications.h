#pragma once
// Local reminder notifications: the ids handed to the device plugin (kept in stored settings),
// the static bridge to the plugin, and the scene object that reschedules the week at start.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/NotificationPlugin.h"
#include "platform/WorldLocal.h"

// The ids of every notification scheduled and not yet cancelled, in scheduling order. Read
// afresh and written back at every change; nothing is cached.
class NotificationData {
  public:
    static constexpr const char* kKey = "notification_data";
    std::vector<int> notificationID;

    // A missing, empty or unreadable value reads as an empty list.
    static NotificationData GetInstance();
    void SaveInstance() const;
    // {"notificationID":[1,2,3]}
    std::string ToJson() const;
};

class MyNotification {
  public:
    // The device notification plugin; none until whoever wires services sets it.
    static inline platform::WorldLocal<platform::NotificationPlugin*, MyNotification> plugin;

    static void SendPush(const std::string& title, const std::string& des, int timeDelay,
                         bool isSpecial, const std::string& callBack = "");
    static void CancelAllDisplayNotification();
    static void CancelAllScheduleNotification();
    // The tag of the notification that opened the app, once; empty otherwise.
    static std::string GetNotificationCallback();
};

class NotificationControl : public platform::Component {
  public:
    void Awake() override;
    void OnApplicationPause(bool paused) override;

    void SendDefaultNoty();
    void CheckCallBack();
    void SendNoti(const std::string& title, const std::string& message, int seconds,
                  const std::string& callBackMessage);
    void SendNotiSpecial(const std::string& title, const std::string& message, int seconds,
                         const std::string& callBackMessage);
    void CancelNoti();
    void CancelDisplay();
};
