/*
 * Each language handler uses a throwaway LanguageChoice, since the state itself lives in
 * settings_.
 */
#include "panel/mainform.h"

#include "panel/language.h"
#include "settings/exepath.h"

void MainFormCommands::FormShow() {
    LanguageChoice(settings_).Show();
}

void MainFormCommands::MnuChineseClick() {
    LanguageChoice(settings_).ChooseChinese();
}

void MainFormCommands::MnuEnglishClick() {
    LanguageChoice(settings_).ChooseEnglish();
}

bool MainFormCommands::ChineseChecked() const noexcept {
    return LanguageChoice(settings_).Chinese();
}

std::string MainFormCommands::HelpFileName() const {
    // "/opt/tool.bin" becomes "/opt/tool.chm"; an empty program path gives just ".chm".
    return ChangeFileExt(exePath_, ".chm");
}
