#include "setuppi/setup.h"

#include "setuppi/text.h"

namespace {

constexpr std::int16_t MainDefault = 0;
constexpr std::int16_t CardDefault = 1;
constexpr std::int16_t PortDefault = 1;
constexpr std::int16_t IRQDefault = 3;
constexpr std::int16_t DMADefault = 1;
constexpr std::int16_t MixRateDefault = 2;

// MainMenu's Option after the loop: 1 saves, 2 marks an abort.
constexpr std::int16_t MainSave = 1;
constexpr std::int16_t MainAbort = 2;
constexpr std::int16_t CardNone = 0;
constexpr std::int16_t CardGravis = 5;

constexpr byte IRQLines[8] = {2, 3, 5, 7, 10, 11, 12, 15};
constexpr byte DMAChannels[3] = {0, 1, 3};
constexpr word MixRates[8] = {8000, 12000, 16000, 20000, 22000, 28000, 36000, 44100};

} // namespace

// The texts are code page 437: "\x84" is "ä" and "\x8E" is "Ä".
TMenu MainMenu = {" P"
                  "\x84\x84"
                  "Valiko ",
                  MainDefault,
                  {"Valihe "
                   "\x8E\x84"
                   "niKortsu",
                   "Seivaa&Poistu"}};

TMenu CardMenu = {" Valitse Kortsusi ",
                  CardDefault,
                  {"Oon Kuuro...       ", "Sound Blaster      ", "Sound Blaster 2.01 ",
                   "Sound Blaster Pro  ", "Sound Blaster 16   ", "Gravis Ultrasound  "}};

TMenu PortMenu = {
    " valihe I/O Port ", PortDefault, {"210", "220", "230", "240", "250", "260", "270", "280"}};

TMenu IRQLineMenu = {
    " valihe IRQ line ",
    IRQDefault,
    {"IRQ 2 ", "IRQ 3 ", "IRQ 5 ", "IRQ 7 ", "IRQ 10", "IRQ 11", "IRQ 12", "IRQ 15"}};

TMenu DMAChanMenu = {" valihe DMA kanaava ", DMADefault, {"DMA 0", "DMA 1", "DMA 3"}};

TMenu MixRateMenu = {" valihe mixaus Rate ",
                     MixRateDefault,
                     {" 8000 Hz", "12000 Hz", "16000 Hz", "20000 hz", "22000 Hz", "28000 Hz",
                      "36000 Hz", "44100 Hz"}};

// Quirk: every menu's current choice is saved, also with "Oon Kuuro..." (no card).
DSMCard BuildSoundCard() {
    DSMCard SoundCard{};
    SoundCard.CardID = static_cast<byte>(CardMenu.Option);
    SoundCard.Flags = 0;
    SoundCard.IOAddr = static_cast<word>(0x210 + 0x10 * PortMenu.Option);
    SoundCard.IRQNum = IRQLines[IRQLineMenu.Option];
    SoundCard.DRQNum = DMAChannels[DMAChanMenu.Option];
    SoundCard.MixRate = MixRates[MixRateMenu.Option];
    // Quirk: the Sound Blaster and the Sound Blaster Pro cap 28,000 Hz and more at 22,050 Hz,
    // while 22,000 Hz stays.
    if ((SoundCard.CardID == 1 || SoundCard.CardID == 3) && SoundCard.MixRate >= 22050) {
        SoundCard.MixRate = 22050;
    }
    return SoundCard;
}

SetupOutcome RunSetup() {
    MainMenu.Option = MainDefault;
    CardMenu.Option = CardDefault;
    PortMenu.Option = PortDefault;
    IRQLineMenu.Option = IRQDefault;
    DMAChanMenu.Option = DMADefault;
    MixRateMenu.Option = MixRateDefault;

    SetTextMode();
    for (;;) {
        DrawDesktop();
        if (DoMenu(MainMenu) != 0) {
            MainMenu.Option = MainAbort;
            break;
        }
        if (MainMenu.Option == MainSave) {
            break;
        }
        if (DoMenu(CardMenu) != 0 || CardMenu.Option == CardNone) {
            continue;
        }
        if (DoMenu(PortMenu) != 0 || DoMenu(IRQLineMenu) != 0 || DoMenu(DMAChanMenu) != 0) {
            continue;
        }
        if (CardMenu.Option != CardGravis && DoMenu(MixRateMenu) != 0) {
            continue;
        }
        MainMenu.Option = MainSave;
    }
    SetTextMode();

    if (MainMenu.Option != MainSave) {
        return SetupOutcome::Aborted;
    }
    // The record goes through a new file that replaces SOUND.CFG only once it is complete,
    // so a full disk or a failed write never leaves a damaged file behind.
    if (!WriteSoundCfg(SoundCfgName, BuildSoundCard())) {
        return SetupOutcome::SaveFailed;
    }
    return SetupOutcome::Saved;
}

const char* SetupMessage(SetupOutcome Outcome) {
    switch (Outcome) {
    case SetupOutcome::Saved:
        return "Setuppi Savetetu.\n";
    case SetupOutcome::SaveFailed:
        return "Vittu On Paska Kovalevy Sulla\n";
    case SetupOutcome::Aborted:
        return "teit Abortitn.\n";
    }
    return "teit Abortitn.\n";
}
