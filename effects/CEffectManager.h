#pragma once
// Manager of the live effects. So far the frame hub's calls (the once-per-instance start and the
// per-frame update, both still empty of effect work) and the compiler of the effect configuration
// files; the effect list, its per-frame compile batch and the effects themselves come later.
#include <memory>
#include <string>
#include <string_view>

#include "core/SignleBase.h"
#include "effects/EffectCompiled.h"
#include "lua/LuaPatch.h"

class CCfgFileLoader;

class CEffectManager : public SignleBase<CEffectManager> {
public:
    // Runs once per instance through StartUp (with the effect list: the id generator and the
    // request of "effectconfig.txt").
    void OnStartUp() override { ++startUpRuns; }
    void OnUpdate(float deltatime) override {}

    int startUpRuns = 0;

    // The compiler. It needs no manager state, so these are statics the tools can use as well.
    // `ec` (or `inst`) must already hold the defaults. Nothing is logged here: callers decide.

    // False for null bytes; else the bytes are read by a new CCfgFileLoader and compiled.
    static bool Compile(std::string_view pszFilename, const std::string* bytes, EFFECT_COMPLIED& ec);
    // False, with `ec` unchanged, without a "Mode" key in the main section; false without a
    // "Model" key (the mode fields already set). True otherwise, instances included.
    static bool CompileEffect(std::string_view pszFilename, CCfgFileLoader& l, EFFECT_COMPLIED& ec);
    // One instance section: the current section of `l`.
    static void CompileInstance(std::string_view pszFilename, const CCfgFileLoader& l,
                                EFFECT_INSTANCE_COMPILED& inst);
    // The bone-name test of the bind table (case-sensitive); false and 0 for any other name.
    static bool HasSpecialBindType(std::string_view strValue, int& nBindWhere);
    static void SetDefaultEffectCompiled(EFFECT_COMPLIED& ec);
    static void SetDefaultEffectInstanceCompiled(EFFECT_INSTANCE_COMPILED& inst);

    // One name's cache entry from its file's bytes (null: the file is missing or unreadable): a new
    // record with the defaults, compiled, kept only when the compile succeeds, so a failing file
    // leaves no half-filled record behind. A missing, empty or failing file is one error log line
    // naming the file and the reason, which `reason` receives too (empty on success).
    static Cache CompileCache(std::string_view name, const std::string* bytes, std::string* reason = nullptr);

    // Replacement slots of the patchable operations (the compiler's so far).
    enum PatchOp {
        kCompile,
        kCompileEffect,
        kCompileInstance,
        kHasSpecialBindType,
        kSetDefaultEffectCompiled,
        kSetDefaultEffectInstanceCompiled,
    };
    static inline LuaPatchTableOf s_patch{"CEffectManager",
                                          "Compile",
                                          "CompileEffect",
                                          "CompileInstance",
                                          "HasSpecialBindType",
                                          "SetDefaultEffectCompiled",
                                          "SetDefaultEffectInstanceCompiled"};

private:
    friend class SignleBase<CEffectManager>;
    CEffectManager() = default;
};
