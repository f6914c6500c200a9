// The secure module itself, loaded from the module folder the way the program loads it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/data/archive2.h"
#include "engine/data/archive_ciphers.h"
#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/secure.h"
#include "tests/support/engine_test.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// The seed fixes the bytes, so a failing length always reproduces the same input.
Bytes Random(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(gen());
  return b;
}

// The input goes into an IKBuffer, then goes one way or the other through the cipher, and the
// resulting buffer's bytes are copied out.
Bytes Cipher(IKSecure* cipher, const Bytes& in, bool encipher) {
  ref_ptr<IKBuffer> buf = archive_form::NewBuffer(in.data(), static_cast<std::uint32_t>(in.size()));
  ref_ptr<IKBuffer> out = encipher ? archive_form::Encipher(cipher, buf.Get()) : archive_form::Decipher(cipher, buf.Get());
  if (!out) return Bytes{0xDE, 0xAD};  // never a valid answer for these tests' lengths
  auto* p = static_cast<const std::uint8_t*>(out->GetData());
  return Bytes(p, p + out->GetSize());
}

// The result has a's length, so b must be at least as long as a.
Bytes Xor(const Bytes& a, const Bytes& b) {
  Bytes r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] ^ b[i];
  return r;
}

class SecureModuleTest : public EngineTest {
 protected:
  // Loads the module from folder, expects S_OK, then asks for its manager.
  ref_ptr<IKSecureMng> Load(const std::string& folder = KIVO_MODULE_DIR) {
    EXPECT_EQ(GetInterfaceMng()->LoadModule((folder + "/secure.dll").c_str()), S_OK);
    return archive_form::CreateSecureMng();
  }
  // A copy of the module in its own folder, beside a "secure.key" holding text.
  std::string KeyedCopy(const TempDir& dir, const std::string& text) {
    // Each copy sits in its own temporary folder, so its key file affects only that copy.
    std::filesystem::copy_file(std::string(KIVO_MODULE_DIR) + "/secure.so", dir.path() / "secure.so");
    std::ofstream(dir.path() / "secure.key") << text;
    return dir.str();
  }
  // An archive of one member written with the module's key.
  Bytes MakeArchive(const Bytes& member) {
    ref_ptr<KivoMemStream> out(new KivoMemStream());
    ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
    EXPECT_EQ(arc->CreateOnStream(out.Get()), S_OK);
    EXPECT_EQ(arc->AddBytes("m", member.data(), static_cast<std::uint32_t>(member.size())), S_OK);
    EXPECT_EQ(arc->Finish(), S_OK);
    Bytes bytes(out->GetSize());
    out->Seek(0);
    out->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
  }
  HRESULT OpenArchive(Bytes& bytes) {
    // The stream is built over the caller's bytes, and Open()'s result is returned unchanged.
    ref_ptr<KivoMemStream> in(new KivoMemStream(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
    return arc->Open(in.Get());
  }
  void RestartEngine() {
    // Ends the engine and starts a new scope, so the next Load() sets up the module again with
    // whatever key sits beside it.
    EndEngine();
    scope_ = std::make_unique<EngineScope>(&RegisterEngineClasses);
  }
};

TEST_F(SecureModuleTest, CiphersRoundTripEveryLengthAndKeepIt) {
  ref_ptr<IKSecureMng> mng = Load();
  ASSERT_TRUE(mng);
  const GUID id1 = *mng->NewCipherId();
  const GUID id2 = *mng->NewCipherId();
  EXPECT_FALSE(id1 == id2);
  ref_ptr<IKSecure> c1 = archive_form::CreateCipher(mng.Get(), id1);
  ref_ptr<IKSecure> again = archive_form::CreateCipher(mng.Get(), id1);
  ref_ptr<IKSecure> c2 = archive_form::CreateCipher(mng.Get(), id2);
  ASSERT_TRUE(c1 && again && c2);
  // The lengths sit on both sides of 32, and 0x20000 is large enough to span many 32-byte steps.
  for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 0x20000u}) {
    const Bytes plain = Random(n, static_cast<unsigned>(n));
    const Bytes sealed = Cipher(c1.Get(), plain, true);
    ASSERT_EQ(sealed.size(), n);
    EXPECT_EQ(Cipher(c1.Get(), sealed, false), plain) << n;
    EXPECT_EQ(Cipher(again.Get(), plain, true), sealed) << "deterministic for one id, " << n;
    // Below 16 bytes the check stops at the round trip and at determinism for one id.
    if (n >= 16) {
      EXPECT_NE(sealed, plain) << n;
      EXPECT_NE(Cipher(c2.Get(), plain, true), sealed) << "ids differ, " << n;
    }
  }
  IKBuffer* out = nullptr;
  // A null input buffer gives a negative HRESULT.
  EXPECT_LT(c1->Encipher(nullptr, &out), 0);
  EXPECT_EQ(mng->Reserved(), E_FAIL);
}

TEST_F(SecureModuleTest, BlocksOfOneIdShareNoKeystream) {
  ref_ptr<IKSecureMng> mng = Load();
  ASSERT_TRUE(mng);
  ref_ptr<IKSecure> c = archive_form::CreateCipher(mng.Get(), *mng->NewCipherId());
  const Bytes a = Random(0x20000, 1);
  const Bytes b = Random(0x20000, 2);
  Bytes sameHead = b;
  std::memcpy(sameHead.data(), a.data(), 32);  // equal first 32 bytes, different rest
  for (const Bytes* other : {&b, static_cast<const Bytes*>(&sameHead)}) {
    const Bytes ea = Cipher(c.Get(), a, true);
    const Bytes eb = Cipher(c.Get(), *other, true);
    const Bytes plainXor = Xor(a, *other);
    // If two blocks were enciphered with the same keystream, the keystream would cancel in ea ^
    // eb, leaving exactly a ^ other; each half is checked, so even a shared head or tail fails the
    // test.
    const Bytes sealedXor = Xor(ea, eb);
    // Not even a part of the two blocks may share a keystream.
    EXPECT_NE(Bytes(sealedXor.begin() + 32, sealedXor.end()), Bytes(plainXor.begin() + 32, plainXor.end()));
    EXPECT_NE(Bytes(sealedXor.begin(), sealedXor.begin() + 32), Bytes(plainXor.begin(), plainXor.begin() + 32));
  }
}

TEST_F(SecureModuleTest, KeyFileBesideTheModuleRekeysEveryCipher) {
  const Bytes member = Random(1000, 3);
  ASSERT_TRUE(Load());
  Bytes arc = MakeArchive(member);
  EXPECT_EQ(OpenArchive(arc), S_OK);

  RestartEngine();
  TempDir dir;
  ASSERT_TRUE(Load(KeyedCopy(dir, std::string(64, 'a') + "\n")));
  // The archive was written under the default key, so under the new key its header fails to
  // decipher.
  EXPECT_EQ(OpenArchive(arc), E_FAIL);  // the header no longer deciphers
  Bytes other = MakeArchive(member);
  EXPECT_EQ(OpenArchive(other), S_OK);

  // A key file that is not 64 hex digits refuses to load rather than use the default key.
  RestartEngine();
  TempDir bad;
  // The bad key makes LoadModule fail, no manager is created, and the debug output names the key
  // file.
  EXPECT_LT(GetInterfaceMng()->LoadModule((KeyedCopy(bad, "not a key") + "/secure.dll").c_str()), 0);
  EXPECT_FALSE(archive_form::CreateSecureMng());
  EXPECT_NE(debug_.find("secure.key"), std::string::npos);
}

}  // namespace
