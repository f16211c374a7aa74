#pragma once

// The versions both ends of the loopback hop agree on. Plain C++ with no Qt, because
// QuorvelNativeHost announces them in its hello and the application checks that hello against them.

namespace Quorvel::NativeVersions {

// Carried as "protocolVersion" in the host hello, the bridge configuration file and the extension's
// handshake reply, and as "protocol" in every request.
inline constexpr int protocolVersion = 2;

// What QuorvelNativeHost announces in its hello.
inline constexpr char hostVersion[] = "0.3.0";

// The oldest host and extension the application still talks to.
inline constexpr char minimumHostVersion[] = "0.3.0";
inline constexpr char minimumExtensionVersion[] = "0.3.0";

} // namespace Quorvel::NativeVersions
