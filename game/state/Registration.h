#pragma once
// Registers a script class under the name the content uses for it, so that the C++ name can
// say what the class is while scenes, prefabs and scenarios keep their own spelling:
//
//   AT_REGISTER_AS(TrafficSensor, "trafficcontrold", s) { s.field("_tires", &TrafficSensor::tires); }
#include "engine/core/Registry.h"

#define AT_REGISTER_AS(Type, content_name, builder)                                               \
    static void at_describe_##Type(::engine::ScriptBuilder<Type>& builder);                        \
    [[maybe_unused]] static const bool at_registered_##Type =                                      \
        ::engine::register_type<Type>(content_name, &at_describe_##Type);                          \
    static void at_describe_##Type([[maybe_unused]] ::engine::ScriptBuilder<Type>& builder)
