#pragma once
// The subsystem bits of a workspace, as IServer's mask properties answer them.

#include "platform/Types.h"

constexpr LONG SUB_SYS_MASK_BOM = 1;
constexpr LONG SUB_SYS_MASK_CMOS = 2;
constexpr LONG SUB_SYS_MASK_ENVCTL = 4;
constexpr LONG SUB_SYS_MASK_SMBIOS = 8;
constexpr LONG SUB_SYS_MASK_SPLASH = 16;
constexpr LONG SUB_SYS_MASK_FLEX = 32;

// The components a workspace can hold (the server offers these).
constexpr LONG SUB_SYS_MASK_OFFERED =
    SUB_SYS_MASK_CMOS | SUB_SYS_MASK_ENVCTL | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX;
