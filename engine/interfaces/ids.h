/*
 * Compile-time GUID constants in namespace kivo_id, in two kinds: class ids, from which objects
 * are created, and instance ids, under which shared objects are published. Each constant is inline
 * constexpr, so it is a single object in every translation unit that includes the header, and
 * MakeGuid must turn its braced text into the GUID during compilation. Three instance ids reuse a
 * class id's value: instance manager, debug tracker and stream manager. For those three, one GUID
 * names both the class and its shared instance.
 */
#pragma once
// Class ids and instance ids shared by the program and the modules.
#include "engine/interfaces/unknown.h"

namespace kivo_id {

// Classes
inline constexpr GUID CLSID_KivoIfDebug = MakeGuid("{0E40FCAF-C5E0-491E-ADA3-8169C3E0C735}");
inline constexpr GUID CLSID_KivoInstanceMng = MakeGuid("{466C2E43-D97D-47C5-8071-125E458654EF}");
// The byte block of buffer.h (IKBuffer) is made from this id, and modules pass it to one another.
inline constexpr GUID CLSID_KivoBuffer = MakeGuid("{27DEA9DA-50D9-40E4-AE7C-212DD5A4CBD8}");
inline constexpr GUID CLSID_KivoWindow = MakeGuid("{16678C6F-6371-411C-90DB-2C1E8E68DDA2}");
inline constexpr GUID CLSID_KivoBgMng = MakeGuid("{32011AE3-E50D-4617-A762-88D67FFD39C4}");
inline constexpr GUID CLSID_KivoIfCash = MakeGuid("{C4DC0E44-FD25-42C3-BD6C-ACC5311F02F5}");
inline constexpr GUID CLSID_KivoIfCash2 = MakeGuid("{A43E20F6-ACB4-4541-81A8-73C505A164A0}");
inline constexpr GUID CLSID_KivoIfCash3 = MakeGuid("{0D6BE235-65D8-4506-A1EB-21F83FD27FCF}");
inline constexpr GUID CLSID_KivoCounter = MakeGuid("{C11E5FEE-FF3B-4F17-AD66-CC3D2B45AB5A}");
inline constexpr GUID CLSID_KivoRootJob = MakeGuid("{6D0C70E4-81EE-44A4-9BE0-E7FB5EBD5EBB}");
inline constexpr GUID CLSID_KivoMouse = MakeGuid("{76325993-C73A-4076-947D-749677A573A9}");
inline constexpr GUID CLSID_KivoInput = MakeGuid("{4A9DE709-7E6C-40C8-92AA-F0871A0BA6C7}");
inline constexpr GUID CLSID_KivoFont = MakeGuid("{07543150-28E5-42B1-AD29-6E73E43449C5}");
inline constexpr GUID CLSID_KivoFontMaker = MakeGuid("{AC731F82-E109-4020-8ABF-F843600011BF}");
inline constexpr GUID CLSID_KivoImageEffector = MakeGuid("{AB2AF5E2-0979-40AC-B9D3-FAAE37C2AA7F}");
inline constexpr GUID CLSID_KivoCDBNode = MakeGuid("{8CE43E8D-0EB8-4AEB-8F04-F0654A681543}");
inline constexpr GUID CLSID_KivoArchive2 = MakeGuid("{9125B0FF-5004-40DE-8449-D3E52E0C6F95}");
inline constexpr GUID CLSID_KivoStreamMng = MakeGuid("{5125D981-20C2-4829-BD37-A2CAAD185A35}");
inline constexpr GUID CLSID_KivoAlphaMap = MakeGuid("{5026B60E-1FDD-4B70-8AD7-68D99820DBCD}");
inline constexpr GUID CLSID_KivoScenario = MakeGuid("{BB825D36-6D6A-4215-8F91-79C10906A4BB}");
inline constexpr GUID CLSID_KivoBg = MakeGuid("{DC8228A3-C240-4778-849F-A60ABF55ED48}");
inline constexpr GUID CLSID_KivoDisplay = MakeGuid("{AAA10809-83AD-441A-8FF1-768D13CF1892}");
inline constexpr GUID CLSID_KivoDrawTarget2D = MakeGuid("{752A5A53-14DC-485E-8329-A54DA2996B38}");
inline constexpr GUID CLSID_KivoSpriteBg = MakeGuid("{9C5D811E-9F7C-409D-9ED8-A71D0DE83490}");
inline constexpr GUID CLSID_KivoSpriteBox = MakeGuid("{5BFEBB9A-BB39-4E28-8C10-664025DBD011}");
inline constexpr GUID CLSID_KivoSpriteEffector = MakeGuid("{22E6AACA-B550-4176-ACD1-83E96D948E4F}");
inline constexpr GUID CLSID_PcmDevice = MakeGuid("{0DE4B913-D369-4DA6-B07C-69B41739E3DB}");
inline constexpr GUID CLSID_MusicMng = MakeGuid("{713A7C21-FE77-43BF-931F-8514DE9D8C54}");
inline constexpr GUID CLSID_SeMng = MakeGuid("{193FF264-D198-4E2E-93D1-6B350536E2F9}");
inline constexpr GUID CLSID_LoaderLyr = MakeGuid("{40E6C2C3-8D92-4F89-A7E0-50C8BD2878D5}");
inline constexpr GUID CLSID_LoaderBmp = MakeGuid("{74B886BF-3E71-40FC-B3D5-4EE90B7AA019}");
inline constexpr GUID CLSID_LoaderJpg = MakeGuid("{CD5FE492-F2AB-44CD-A07C-6BE10171BDB0}");
inline constexpr GUID CLSID_LoaderPng = MakeGuid("{4018AD2A-55E8-4264-A67E-1DC29BE65D9E}");
inline constexpr GUID CLSID_SecureMng = MakeGuid("{4C564EFB-DE86-4847-9FEE-B9756ABE0D1E}");

// Named instances
inline constexpr GUID IID_InstanceMng = CLSID_KivoInstanceMng;
// The live-object tracker's instance id is the very GUID of its class, so the one value serves
// both to create the tracker and to find it.
inline constexpr GUID IID_IfDebug = CLSID_KivoIfDebug;
inline constexpr GUID IID_OutputHandler = MakeGuid("{3DC0F454-0BB1-4DCC-95B3-01103A594F9B}");
inline constexpr GUID IID_BaseCounter = MakeGuid("{379E9049-F8A7-44D8-A265-4D3ED0CE4A09}");
inline constexpr GUID IID_MainWindow = MakeGuid("{D1712FFB-899A-4F81-B79D-257A38683011}");
inline constexpr GUID IID_BgMng = MakeGuid("{8FE71A95-25C2-4810-A986-3E00912EB867}");
// Unlike the three reused ids, the display's instance id differs from CLSID_KivoDisplay, so code
// that looks up the shared display must use this value, not the class id.
inline constexpr GUID IID_Display = MakeGuid("{A5FB230E-D82E-4269-B2B7-790E8934B9B5}");
inline constexpr GUID IID_RootJob = MakeGuid("{312BFAEB-A0C9-4EFB-A898-CD0993E56A3D}");
inline constexpr GUID IID_Input = MakeGuid("{6F821835-6A1B-4256-9CAA-422DAB6C12E5}");
inline constexpr GUID IID_Mouse = MakeGuid("{DEE4E51C-DB54-4636-8C8E-34990A473373}");
inline constexpr GUID IID_PcmDevice = MakeGuid("{6206EF30-C6BC-49D2-BFE8-AB1FE37E202D}");
inline constexpr GUID IID_MusicMng = MakeGuid("{EDD4E1D5-35A5-44C1-A26D-129525B3340D}");
inline constexpr GUID IID_SeMng = MakeGuid("{1D455386-2F56-4E0F-B880-EC1B9E943DB1}");
// The engine's one font maker is published under both this id and IID_FontSetRegistry, so a lookup
// by either id reaches the same object and the same font-set table.
inline constexpr GUID IID_FontMaker = MakeGuid("{87CE150D-FBE8-49F6-B8FF-631B2A815D28}");
inline constexpr GUID IID_FontSetRegistry = MakeGuid("{69367612-58C6-4AB5-995C-E982939723BF}");
inline constexpr GUID IID_AppManager = MakeGuid("{6AB09AE0-DE07-4B5D-B257-575987E7CFE3}");
// Like IID_InstanceMng and IID_IfDebug, this takes its class id's value rather than a GUID of its
// own.
inline constexpr GUID IID_StreamMng = CLSID_KivoStreamMng;
inline constexpr GUID IID_SharedImageCache = MakeGuid("{CBF77AC3-BF0C-44CA-9F93-5812BA3C7552}");
inline constexpr GUID IID_InputTimeSource = MakeGuid("{E0B35BE0-8B7A-454A-96F1-47126EE7FCB4}");
inline constexpr GUID IID_Withdrawn = MakeGuid("{F44C6C35-8D9E-4701-B66A-5C21C9428EAA}");

// Font sets the engine registers at start-up: 16-pixel text and 10-pixel ruby.
inline constexpr GUID FontSet_DefaultText = MakeGuid("{583F21A5-7F69-4ECB-A57D-B6EB6EC4EC6C}");
// Both font-set ids are keys for IKFontMaker::GetFont and GetFontSet. Those answer E_FAIL for an
// unregistered set, so glyphs come from these ids only after the start-up registration has run.
inline constexpr GUID FontSet_DefaultRuby = MakeGuid("{9DC84D2E-3D74-4B61-ACA5-3227AF9A97E1}");

}  // namespace kivo_id
