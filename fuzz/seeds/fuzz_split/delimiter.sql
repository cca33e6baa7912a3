/*M!999999\- enable the sandbox mode */
DELIMITER ;;
/*!50003 CREATE*/ /*!50003 TRIGGER t BEFORE INSERT ON n FOR EACH ROW SET NEW.txt = CONCAT(NEW.txt, ';') */;;
DELIMITER ;
delimiter //
CREATE PROCEDURE p() BEGIN SELECT 'a;b'; END //
delimiter $$ rest
select 1$$
DELIMITER ;
select 2;
