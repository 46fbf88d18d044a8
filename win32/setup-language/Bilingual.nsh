; The Modern UI's texts of the Belvano installer and uninstaller, Chinese
; then English (Bilingual.nlf holds NSIS's own).

!insertmacro LANGFILE "Bilingual" "Chinese and English" "中文English" "Chinese and English"

!ifdef MUI_WELCOMEPAGE
  ${LangFileString} MUI_TEXT_WELCOME_INFO_TITLE "欢迎安装 $(^NameDA)$\r$\nWelcome to Belvano Setup"
  ${LangFileString} MUI_TEXT_WELCOME_INFO_TEXT "此向导将引导你完成 $(^NameDA) 的安装。$\r$\nSetup will guide you through the installation of Belvano.$\r$\n$\r$\n安装前请关闭正在运行的本软件。$\r$\nPlease close Belvano if it is running.$\r$\n$\r$\n$_CLICK"
!endif

!ifdef MUI_DIRECTORYPAGE
  ${LangFileString} MUI_TEXT_DIRECTORY_TITLE "选择安装位置Choose Install Location"
  ${LangFileString} MUI_TEXT_DIRECTORY_SUBTITLE "选择 $(^NameDA) 的安装文件夹。Choose the folder in which to install $(^NameDA)."
!endif

!ifdef MUI_INSTFILESPAGE
  ${LangFileString} MUI_TEXT_INSTALLING_TITLE "正在安装Installing"
  ${LangFileString} MUI_TEXT_INSTALLING_SUBTITLE "正在安装 $(^NameDA)，请稍候。Please wait while $(^NameDA) is being installed."
  ${LangFileString} MUI_TEXT_FINISH_TITLE "安装完成Installation Complete"
  ${LangFileString} MUI_TEXT_FINISH_SUBTITLE "安装已成功完成。Setup was completed successfully."
  ${LangFileString} MUI_TEXT_ABORT_TITLE "安装中止Installation Aborted"
  ${LangFileString} MUI_TEXT_ABORT_SUBTITLE "安装未能完成。Setup was not completed successfully."
!endif

!ifdef MUI_UNINSTFILESPAGE
  ${LangFileString} MUI_UNTEXT_UNINSTALLING_TITLE "正在卸载Uninstalling"
  ${LangFileString} MUI_UNTEXT_UNINSTALLING_SUBTITLE "正在卸载 $(^NameDA)，请稍候。Please wait while $(^NameDA) is being uninstalled."
  ${LangFileString} MUI_UNTEXT_FINISH_TITLE "卸载完成Uninstallation Complete"
  ${LangFileString} MUI_UNTEXT_FINISH_SUBTITLE "卸载已成功完成。Uninstall was completed successfully."
  ${LangFileString} MUI_UNTEXT_ABORT_TITLE "卸载中止Uninstallation Aborted"
  ${LangFileString} MUI_UNTEXT_ABORT_SUBTITLE "卸载未能完成。Uninstall was not completed successfully."
!endif

!ifdef MUI_FINISHPAGE
  ${LangFileString} MUI_TEXT_FINISH_INFO_TITLE "$(^NameDA) 安装完成$\r$\nCompleting Belvano Setup"
  ${LangFileString} MUI_TEXT_FINISH_INFO_TEXT "$(^NameDA) 已安装到本机，点击“完成”关闭安装程序。$\r$\nBelvano has been installed on your computer. Click Finish to close Setup."
  ${LangFileString} MUI_TEXT_FINISH_INFO_REBOOT "必须重新启动本机才能完成 $(^NameDA) 的安装。现在重新启动吗？$\r$\nYour computer must be restarted to complete the installation of $(^NameDA). Do you want to reboot now?"
!endif

!ifdef MUI_FINISHPAGE | MUI_UNFINISHPAGE
  ${LangFileString} MUI_TEXT_FINISH_REBOOTNOW "立即重新启动Reboot now"
  ${LangFileString} MUI_TEXT_FINISH_REBOOTLATER "稍后自行重新启动I want to manually reboot later"
  ${LangFileString} MUI_TEXT_FINISH_RUN "运行本软件&Run Belvano"
  ${LangFileString} MUI_TEXT_FINISH_SHOWREADME "显示自述文件Show &Readme"
  ${LangFileString} MUI_BUTTONTEXT_FINISH "完成&Finish"
!endif

!ifdef MUI_UNCONFIRMPAGE
  ${LangFileString} MUI_UNTEXT_CONFIRM_TITLE "卸载Uninstall $(^NameDA)"
  ${LangFileString} MUI_UNTEXT_CONFIRM_SUBTITLE "从本机删除 $(^NameDA)。Remove $(^NameDA) from your computer."
!endif

!ifdef MUI_ABORTWARNING
  ${LangFileString} MUI_TEXT_ABORTWARNING "确定要退出 $(^Name) 安装程序吗？$\r$\nAre you sure you want to quit $(^Name) Setup?"
!endif

!ifdef MUI_UNABORTWARNING
  ${LangFileString} MUI_UNTEXT_ABORTWARNING "确定要退出 $(^Name) 卸载程序吗？$\r$\nAre you sure you want to quit $(^Name) Uninstall?"
!endif
