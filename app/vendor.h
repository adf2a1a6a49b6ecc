#pragma once

// The vendor's addresses and the browser that opens them, as the teaching system names them.
namespace app {

// The browser's path followed by one space; the address follows directly.
inline constexpr char kBrowserCommand[] = "C:\\Program Files\\Internet Explorer\\iexplore.exe ";
inline constexpr char kHomePage[] = "http://www.chengling.com.cn";
inline constexpr char kProductPage[] = "http://www.chengling.com.cn/rov-k80.html";

}  // namespace app
