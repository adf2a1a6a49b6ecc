-- What wixl cannot express, applied with msibuild (one statement a line) to the package it built
-- from chengling.wxs, once the database's code page is 936: the Chinese names and messages, the
-- condition of the MasterDigest component, and the type of the action that copies the digest:
-- 51 (sets a property) + 8192 (HideTarget: the installer logs neither its value nor its target).
UPDATE `Property` SET `Value` = '澄翎互动教学反馈系统' WHERE `Property` = 'ProductName'
UPDATE `Shortcut` SET `Name` = 'chengl~1|澄翎互动教学反馈系统' WHERE `Shortcut` = 'StartMenuShortcut'
UPDATE `Shortcut` SET `Name` = 'chengl~1|澄翎互动教学反馈系统' WHERE `Shortcut` = 'DesktopShortcut'
UPDATE `LaunchCondition` SET `Description` = '已安装更高版本的澄翎互动教学反馈系统。如需安装这个较早的版本，请先在“应用”（添加或删除程序）中卸载已安装的版本。' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'
UPDATE `Component` SET `Condition` = 'MASTERPASSWORDDIGEST' WHERE `Component` = 'MasterDigest'
UPDATE `LaunchCondition` SET `Description` = '澄翎互动教学反馈系统需要 Windows 10 或更高版本。' WHERE `Condition` = 'Installed OR WINDOWSMAJORVERSION'
UPDATE `CustomAction` SET `Type` = 8243 WHERE `Action` = 'KeepInstalledMasterDigest'
