-- What wixl cannot express, applied with msibuild (one statement a line) to the package it built
-- from chengling.wxs, once the database's code page is 936: the Chinese names and messages, the
-- condition of the MasterDigest component, the type of the actions that copy or clear the digest:
-- 51 (sets a property) + 8192 (HideTarget: the installer logs neither its value nor its target),
-- the place of SetInstallLocation (after CostFinalize, 1000, which resolves INSTALLDIR) and its
-- type, a plain 51 (wixl's bit 2048 is for deferred actions only: ICE68), the log line of the
-- registry action without the value written ([3]), which may be the digest, and the public
-- property an administrator gives that may pass from a non-elevated msiexec to the elevated
-- installation (beside the ones wixl lists for the upgrade search).
UPDATE `Property` SET `Value` = '澄翎互动教学反馈系统' WHERE `Property` = 'ProductName'
UPDATE `Shortcut` SET `Name` = 'chengl~1|澄翎互动教学反馈系统' WHERE `Shortcut` = 'StartMenuShortcut'
UPDATE `Shortcut` SET `Name` = 'chengl~1|澄翎互动教学反馈系统' WHERE `Shortcut` = 'DesktopShortcut'
UPDATE `LaunchCondition` SET `Description` = '已安装更高版本的澄翎互动教学反馈系统。如需安装这个较早的版本，请先在“应用”（添加或删除程序）中卸载已安装的版本。' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'
UPDATE `Component` SET `Condition` = 'MASTERPASSWORDDIGEST' WHERE `Component` = 'MasterDigest'
UPDATE `LaunchCondition` SET `Description` = '澄翎互动教学反馈系统需要 Windows 10 或更高版本。' WHERE `Condition` = 'Installed OR WINDOWSBUILDNUMBER >= 10240'
UPDATE `CustomAction` SET `Type` = 8243 WHERE `Action` = 'KeepInstalledMasterDigest'
UPDATE `CustomAction` SET `Type` = 8243 WHERE `Action` = 'ForgetMasterDigest'
UPDATE `CustomAction` SET `Type` = 8243 WHERE `Action` = 'ForgetInstalledMasterDigest'
UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'SetInstallLocation'
UPDATE `Property` SET `Value` = 'WIX_UPGRADE_DETECTED;WIX_DOWNGRADE_DETECTED;MASTERPASSWORDDIGEST' WHERE `Property` = 'SecureCustomProperties'
CREATE TABLE `ActionText` (`Action` CHAR(72) NOT NULL, `Description` LONGCHAR LOCALIZABLE, `Template` LONGCHAR LOCALIZABLE PRIMARY KEY `Action`)
INSERT INTO `ActionText` (`Action`, `Description`, `Template`) VALUES ('WriteRegistryValues', '正在写入注册表值', '项：[1]，名称：[2]')
