// Cost of a save: the record plus the cipher (in memory), and the durable write on its own.
// Compare BM_RecordAndCipher with the .NET reference: bench/save/run.sh prints both.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "save/DesEncryption.h"
#include "save/FileStore.h"
#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"

namespace {

// The same profile as the C# program's bench mode: a played profile with 40 pens.
UserData BenchProfile() {
    UserData d;
    d.Level_Unlock = 57;
    d.Level_Last_Play = 55;
    d.End_Tut_Level1 = d.End_Tut_Level2 = d.End_Tut_Level3 = true;
    d.Gem = 1240;
    d.Count_Hint = 2;
    d.Count_Play_Game = 31;
    d.Count_Ads_Reward = 9;
    d.Count_Ads_Gem = 4;
    d.SoundEnabled = d.MusicEnabled = true;
    d.CurrentVersion = "1.0.0";
    d.StarRateGame = 5;
    d.UnlockPen = std::vector<bool>(40, false);
    for (int i = 0; i < 40; i += 3) (*d.UnlockPen)[i] = true;
    d.PenSelected = 3;
    d.Count_Login_Day = 12;
    d.dayLogin = "06/14/2025 08:30:00";
    return d;
}

const save::DesEncryption& Cipher() {
    static const save::DesEncryption des("Kp7.Vault.QZ@1958");
    return des;
}

void BM_Record(benchmark::State& state) {
    UserData d = BenchProfile();
    for (auto _ : state) benchmark::DoNotOptimize(save::NrbfWriter().Write(d));
}
BENCHMARK(BM_Record);

// The cipher's own cost for the bytes of that record: the floor of a save.
void BM_CipherOnly(benchmark::State& state) {
    std::vector<std::uint8_t> plain = save::NrbfWriter().Write(BenchProfile());
    for (auto _ : state) benchmark::DoNotOptimize(Cipher().Encrypt(plain));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_CipherOnly);

void BM_RecordAndCipher(benchmark::State& state) {
    UserData d = BenchProfile();
    std::size_t size = 0;
    for (auto _ : state) {
        auto c = Cipher().Encrypt(save::NrbfWriter().Write(d));
        size = c.size();
        benchmark::DoNotOptimize(c);
    }
    state.counters["cipher_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RecordAndCipher);

void BM_DecipherAndRead(benchmark::State& state) {
    auto c = Cipher().Encrypt(save::NrbfWriter().Write(BenchProfile()));
    for (auto _ : state) benchmark::DoNotOptimize(save::NrbfReader().Read(Cipher().Decrypt(c)));
}
BENCHMARK(BM_DecipherAndRead);

// Temp file, flush, rename, flush folder: the disk's cost, in the current folder (not /tmp,
// which may live in memory).
void BM_DurableWrite(benchmark::State& state) {
    auto c = Cipher().Encrypt(save::NrbfWriter().Write(BenchProfile()));
    std::string pattern = (std::filesystem::current_path() / "save-bench-XXXXXX").string();
    std::string dir = mkdtemp(pattern.data());
    std::string file = dir + "/GameData.dat";
    for (auto _ : state) save::WriteFileDurably(file, c);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
