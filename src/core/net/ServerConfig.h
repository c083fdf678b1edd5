// Where the pairing server is: the built-in default, the POMELET_SERVER override, the shared
// serverURL setting, the check of an address typed by the user, the rewrite of an address that
// still names the former host, and the WebSocket address of a base address. Addresses are kept
// as text exactly as typed (no case folding); the functions here never fail.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pomelet::ServerConfig {

// The default server's address (a build setting).
const std::string &defaultBaseURL();
// The former host name, lower-cased (a build setting).
const std::string &legacyHost();

inline constexpr const char *userDefaultsKey = "serverURL";
inline constexpr const char *environmentKey = "POMELET_SERVER";

// The server for a new pairing: the environment's POMELET_SERVER when acceptable, else the
// stored serverURL setting when acceptable, else the default. Unacceptable values are passed
// over silently.
std::string resolveBaseURL(const std::map<std::string, std::string> &environment,
                           const std::optional<std::string> &storedSetting);

// An acceptable server address (http or https, with a host), trimmed of blanks and trailing
// "/"; none otherwise.
std::optional<std::string> normalizedBaseURL(std::string_view text);

// The address with the former host replaced by the default host; anything else unchanged.
std::string migratedBaseURL(const std::string &url);

// The base address's "/ws" endpoint: ws for http, wss for everything else; no query.
std::string webSocketURL(const std::string &baseURL);

std::string trimmingTrailingSlashes(std::string_view text);

} // namespace pomelet::ServerConfig
