#pragma once

// A captured window's fields, listed once for the records' decoder and encoder: its own toJson()
// and fromJson() go through these, and so does the onboarding draft, which keeps captured windows.

#include "connectors/ChromeWindowSnapshot.h"
#include "model/codec/Decoder.h"
#include "model/codec/Encoder.h"

#include <tuple>

namespace Quorvel::Codec {

template<typename Source> ChromeWindowSnapshot readWindowSnapshot(Decoder<Source> &in, const Path &path)
{
    using D = Decoder<Source>;
    ChromeWindowSnapshot r;
    in.object(path, required("windowID"_L1, r.windowID, &D::string),
        required("activeTabIndex"_L1, r.activeTabIndex, &D::integer), required("tabs"_L1, r.tabs, &D::tabs));
    return r;
}

template<typename Out> void writeWindowSnapshot(Encoder<Out> &out, const ChromeWindowSnapshot &r)
{
    using E = Encoder<Out>;
    static constexpr auto fields = std::tuple(required("windowID"_L1, &ChromeWindowSnapshot::windowID, &E::string),
        required("activeTabIndex"_L1, &ChromeWindowSnapshot::activeTabIndex, &E::integer),
        required("tabs"_L1, &ChromeWindowSnapshot::tabs, &E::tabs));
    out.template object<fields>(r);
}

} // namespace Quorvel::Codec
