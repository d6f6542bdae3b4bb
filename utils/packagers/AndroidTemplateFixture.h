#pragma once

// The texts of a minimal Android export template (an apktool project) for
// tests: a launcher activity without code, its label from "app_name" and
// its icon from "drawable/ic_launcher".
#include <string>

namespace Zorvane3D::Testing {

inline constexpr const char* kTemplateManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="com.template.app">
  <application android:label="@string/app_name" android:icon="@drawable/ic_launcher" android:hasCode="false">
    <activity android:name="android.app.NativeActivity" android:label="Template" android:exported="true">
      <intent-filter>
        <action android:name="android.intent.action.MAIN"/>
        <category android:name="android.intent.category.LAUNCHER"/>
      </intent-filter>
    </activity>
  </application>
</manifest>
)";

// Framework 1 gives aapt the android: attributes.
inline constexpr const char* kTemplateApktoolYml =
    "version: 2.7.0\napkFileName: template.apk\nusesFramework:\n  ids:\n  - 1\nversionInfo:\n  versionCode: 1\n";

inline std::string stringsXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + body + "</resources>\n";
}

}  // namespace Zorvane3D::Testing
