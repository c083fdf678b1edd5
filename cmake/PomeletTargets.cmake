# Source files are found by folder, so adding a file needs no edit here.
set(POMELET_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated)

# Log facade, installed-build check and build info: QtCore only, shared by core and application.
file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/support/*.cpp)
add_library(pomelet-support STATIC ${SUPPORT_SOURCES})
target_include_directories(pomelet-support PUBLIC ${CMAKE_SOURCE_DIR}/src ${POMELET_GENERATED_INCLUDE})
target_link_libraries(pomelet-support PUBLIC Qt6::Core)

# Core library: records, behaviour, networking, sticker store. No QtGui or QtWidgets.
file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/core/*.cpp)
add_library(pomelet-core STATIC ${CORE_SOURCES})
target_include_directories(pomelet-core PUBLIC ${CMAKE_SOURCE_DIR}/src ${POMELET_GENERATED_INCLUDE})
target_link_libraries(pomelet-core PUBLIC pomelet-support Qt6::Core Qt6::Network Qt6::WebSockets
  Qt6::Concurrent nlohmann_json::nlohmann_json LibArchive::LibArchive)

# Application library: everything of the program except its entry point.
file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp ${CMAKE_SOURCE_DIR}/src/app/*.qrc)
list(FILTER APP_SOURCES EXCLUDE REGEX "/src/app/main\\.cpp$")
if(APP_SOURCES)
  add_library(pomelet-app STATIC ${APP_SOURCES})
  target_link_libraries(pomelet-app PUBLIC pomelet-core Qt6::Gui Qt6::Widgets Qt6::DBus Qt6::Svg
    OpenSSL::Crypto X11::X11 X11::Xss PkgConfig::XCB)
  set(POMELET_APP_LIB pomelet-app)
else()
  set(POMELET_APP_LIB pomelet-core)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  add_executable(pomelet ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(pomelet PRIVATE ${POMELET_APP_LIB})
  install(TARGETS pomelet RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION share/pomelet)
# The desktop entry and its icon, named after the application id.
configure_file(${CMAKE_SOURCE_DIR}/cmake/pomelet.desktop.in
  ${CMAKE_BINARY_DIR}/generated/${POMELET_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${POMELET_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/app/windows/icons/pomelet.svg
  DESTINATION share/icons/hicolor/scalable/apps RENAME ${POMELET_APP_ID}.svg)

# Development driver: exercises the core from the command line; installed nowhere.
file(GLOB_RECURSE DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/driver/*.cpp)
add_executable(pomelet-driver ${DRIVER_SOURCES})
target_include_directories(pomelet-driver PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(pomelet-driver PRIVATE ${POMELET_APP_LIB})

# Art generator: draws resources/ (pets, presets, built-in sticker packs) and a contact sheet.
file(GLOB ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen/*.cpp)
add_executable(pomelet-artgen ${ARTGEN_SOURCES})
target_include_directories(pomelet-artgen PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(pomelet-artgen PRIVATE pomelet-core Qt6::Gui)

# Update feed signer: signs a release's feed and prints the build's public key. OpenSSL only.
file(GLOB FEEDSIGN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/feedsign/*.cpp)
add_executable(pomelet-feedsign ${FEEDSIGN_SOURCES})
target_link_libraries(pomelet-feedsign PRIVATE OpenSSL::Crypto)
