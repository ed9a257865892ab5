// The .NET side of the save-file interop tests: BinaryFormatter over the profile record, then
// TripleDES, exactly as the .NET build of the game stores it.
//
// Compile with: mcs -out:Assembly-CSharp.exe Interop.cs
// The assembly name matters: BinaryFormatter records it as the library of UserData, and our
// writer names the same library, so files move between the two without a binder.
//
// Modes (profiles travel as "profile text", one "Name=Value" line per field, in record order:
// int32 in decimal, bool as 0/1, strings as "null" or "s:" + hex of the UTF-8 bytes, the pen
// array as "null" or "p:" + one 0/1 digit per flag):
//   write KEY PROFILE OUT   serialize + encrypt the profile in the file PROFILE into OUT
//   read KEY FILE           decrypt + deserialize FILE and print its profile text
//   bench KEY N             time N rounds of serialize + encrypt; prints microseconds per round
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Security.Cryptography;
using System.Text;

[Serializable]
public class UserData {
    public int Level_Unlock;
    public int Level_Last_Play;
    public bool End_Tut_Level1;
    public bool End_Tut_Level2;
    public bool End_Tut_Level3;
    public int Gem;
    public int Count_Hint;
    public int Count_Play_Game;
    public int Count_Ads_Reward;
    public int Count_Ads_Gem;
    public bool SoundEnabled;
    public bool MusicEnabled;
    public bool VibrationEnabled;
    public string CurrentVersion;
    public int StarRateGame;
    public bool[] UnlockPen;
    public int PenSelected;
    public int Count_Login_Day;
    public int Count_Claim_Login_Day;
    public string dayLogin;
}

public static class Interop {
    static readonly string[] Fields = {
        "Level_Unlock", "Level_Last_Play", "End_Tut_Level1", "End_Tut_Level2", "End_Tut_Level3",
        "Gem", "Count_Hint", "Count_Play_Game", "Count_Ads_Reward", "Count_Ads_Gem",
        "SoundEnabled", "MusicEnabled", "VibrationEnabled", "CurrentVersion", "StarRateGame",
        "UnlockPen", "PenSelected", "Count_Login_Day", "Count_Claim_Login_Day", "dayLogin"
    };

    static byte[] KeyBytes(string key, int length) {
        while (key.Length < length) key += "0";
        return Encoding.ASCII.GetBytes(key.Substring(0, length));
    }

    static TripleDES MakeCipher(string key) {
        TripleDES des = TripleDES.Create();
        des.Key = KeyBytes(key, 24);
        des.IV = KeyBytes(key, 8);
        des.Mode = CipherMode.CBC;
        des.Padding = PaddingMode.PKCS7;
        return des;
    }

    static byte[] Transform(ICryptoTransform t, byte[] input) {
        using (var ms = new MemoryStream()) {
            using (var cs = new CryptoStream(ms, t, CryptoStreamMode.Write)) {
                cs.Write(input, 0, input.Length);
                cs.FlushFinalBlock();
                return ms.ToArray();
            }
        }
    }

    static byte[] Save(TripleDES des, UserData data) {
        byte[] plain;
        using (var ms = new MemoryStream()) {
            new BinaryFormatter().Serialize(ms, data);
            plain = ms.ToArray();
        }
        using (var enc = des.CreateEncryptor()) return Transform(enc, plain);
    }

    static string Hex(byte[] b) {
        var sb = new StringBuilder();
        foreach (byte x in b) sb.Append(x.ToString("x2"));
        return sb.ToString();
    }

    static byte[] Unhex(string s) {
        var b = new byte[s.Length / 2];
        for (int i = 0; i < b.Length; i++) b[i] = Convert.ToByte(s.Substring(2 * i, 2), 16);
        return b;
    }

    static UserData Parse(string path) {
        var values = new Dictionary<string, string>();
        foreach (string line in File.ReadAllLines(path)) {
            int eq = line.IndexOf('=');
            if (eq > 0) values[line.Substring(0, eq)] = line.Substring(eq + 1);
        }
        var d = new UserData();
        foreach (string name in Fields) {
            string v = values[name];
            var f = typeof(UserData).GetField(name);
            if (f.FieldType == typeof(int)) f.SetValue(d, int.Parse(v));
            else if (f.FieldType == typeof(bool)) f.SetValue(d, v == "1");
            else if (f.FieldType == typeof(string))
                f.SetValue(d, v == "null" ? null : Encoding.UTF8.GetString(Unhex(v.Substring(2))));
            else if (v == "null") f.SetValue(d, null);
            else {
                string bits = v.Substring(2);
                var pens = new bool[bits.Length];
                for (int i = 0; i < bits.Length; i++) pens[i] = bits[i] == '1';
                f.SetValue(d, pens);
            }
        }
        return d;
    }

    static string Print(UserData d) {
        var sb = new StringBuilder();
        foreach (string name in Fields) {
            object v = typeof(UserData).GetField(name).GetValue(d);
            sb.Append(name).Append('=');
            if (v == null) sb.Append("null");
            else if (v is bool) sb.Append((bool)v ? "1" : "0");
            else if (v is int) sb.Append((int)v);
            else if (v is string) sb.Append("s:").Append(Hex(Encoding.UTF8.GetBytes((string)v)));
            else {
                sb.Append("p:");
                foreach (bool p in (bool[])v) sb.Append(p ? '1' : '0');
            }
            sb.Append('\n');
        }
        return sb.ToString();
    }

    static UserData BenchProfile() {
        var d = new UserData {
            Level_Unlock = 57, Level_Last_Play = 55, End_Tut_Level1 = true, End_Tut_Level2 = true,
            End_Tut_Level3 = true, Gem = 1240, Count_Hint = 2, Count_Play_Game = 31,
            Count_Ads_Reward = 9, Count_Ads_Gem = 4, SoundEnabled = true, MusicEnabled = true,
            CurrentVersion = "1.0.0", StarRateGame = 5, PenSelected = 3, Count_Login_Day = 12,
            Count_Claim_Login_Day = 0, dayLogin = "06/14/2025 08:30:00"
        };
        d.UnlockPen = new bool[40];
        for (int i = 0; i < 40; i += 3) d.UnlockPen[i] = true;
        return d;
    }

    public static int Main(string[] args) {
        try {
            if (args.Length == 4 && args[0] == "write") {
                using (TripleDES des = MakeCipher(args[1]))
                    File.WriteAllBytes(args[3], Save(des, Parse(args[2])));
                return 0;
            }
            if (args.Length == 3 && args[0] == "read") {
                byte[] plain;
                using (TripleDES des = MakeCipher(args[1]))
                using (var dec = des.CreateDecryptor())
                    plain = Transform(dec, File.ReadAllBytes(args[2]));
                using (var ms = new MemoryStream(plain)) {
                    var data = (UserData)new BinaryFormatter().Deserialize(ms);
                    Console.Out.Write(Print(data));
                }
                return 0;
            }
            if (args.Length == 3 && args[0] == "bench") {
                int n = int.Parse(args[2]);
                UserData d = BenchProfile();
                using (TripleDES des = MakeCipher(args[1])) {
                    for (int i = 0; i < n / 10 + 1; i++) Save(des, d);  // warm up the JIT
                    var sw = Stopwatch.StartNew();
                    int size = 0;
                    for (int i = 0; i < n; i++) size = Save(des, d).Length;
                    double us = sw.Elapsed.TotalMilliseconds * 1000.0 / n;
                    Console.Out.WriteLine(us.ToString("F2") + " us per record + cipher (" + size +
                                          " bytes of cipher text)");
                }
                return 0;
            }
            Console.Error.WriteLine("usage: write KEY PROFILE OUT | read KEY FILE | bench KEY N");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
