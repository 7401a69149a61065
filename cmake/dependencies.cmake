# Libraries that several folders use. One that serves a single folder is found there.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)

pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xdamage xfixes xi xrandr xtst)
pkg_check_modules(Avcodec REQUIRED IMPORTED_TARGET libavcodec libavutil)
pkg_check_modules(Pulse REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(Systemd REQUIRED IMPORTED_TARGET libsystemd)
find_library(YUV_LIBRARY yuv REQUIRED)

# The app and its executable.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Quick Qml QuickControls2 Network WebSockets Svg
             WebEngineQuick Test ShaderTools)
