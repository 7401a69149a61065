# What `cmake --install` puts where, and the Debian package that CPack makes of it. The app finds its
# library through its run path and its host agent beside itself, so the installed programs need
# nothing from the build folder.

include(GNUInstallDirs)

install(TARGETS quorvane-host-mac quorvane-service)
if(QUORVANE_APP)
  # The app's own library is private to it, in a folder of its own.
  set(private_libdir ${CMAKE_INSTALL_LIBDIR}/quorvane)
  install(TARGETS App LIBRARY DESTINATION ${private_libdir})
  set_target_properties(Quorvane PROPERTIES INSTALL_RPATH "$ORIGIN/../${private_libdir}")
  install(FILES packaging/quorvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A desktop app that views and controls other computers, a host agent that shares this computer's "
       "X11 desktop, and an account service for accounts, signalling, STUN and a relay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quorvane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries that the programs link, found by dpkg-shlibdeps; then the QML modules that the app
# loads at run time and its type faces, which no linker sees.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS
       qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-dialogs
       qml6-module-qt5compat-graphicaleffects qml6-module-qtwebengine qml6-module-qtwebchannel libqt6svg6
       fonts-noto-cjk fonts-jetbrains-mono)
include(CPack)
